#pragma once
// The HTTP/1.1 transport: an acceptor and a small thread pool on one io_context, one session per
// connection (keep-alive and pipelining: requests are read and answered in order), limits on the
// header, the body and time, and a clean stop on SIGTERM/SIGINT, bounded in time. A WebSocket
// upgrade for a path of the upgrade handler (the realtime endpoint) leaves this server's sessions
// for the handler's.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "http/access_log.h"
#include "http/body_spool.h"
#include "http/dispatcher.h"
#include "http/upgrade.h"

namespace tulpor::http {

// Time allowed to receive one complete request (also the idle time of a kept-alive connection)
// and to send one response.
inline constexpr std::chrono::seconds kRequestTimeout{30};
// How long in-flight requests may take to finish after a stop signal.
inline constexpr std::chrono::seconds kShutdownGrace{5};
// After the grace, the database work still running is interrupted (set_stop_interrupt); a
// request that has not ended this much later (a long computation outside the database) is
// abandoned: the process ends at once with kAbandonedStopStatus. So a stop takes at most
// kShutdownGrace + kStopInterruptWait.
inline constexpr std::chrono::seconds kStopInterruptWait{3};
inline constexpr int kAbandonedStopStatus = 3;

class Session;

class Server {
 public:
  Server(const Dispatcher& dispatcher, AccessLog& log, unsigned threads);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; throws boost::system::system_error when the address cannot be used.
  // Returns the bound endpoint (the real port when `port` is 0).
  boost::asio::ip::tcp::endpoint listen(const std::string& address, std::uint16_t port);

  // Serves until SIGTERM or SIGINT (or stop()), then lets in-flight requests finish.
  void run();
  // Thread-safe: begins the same clean stop as a signal.
  void stop();

  // Called once, from the stop's own thread, when requests are still running after the grace;
  // it must make them end soon (the database interrupts its statements).
  void set_stop_interrupt(std::function<void()> interrupt) {
    stop_interrupt_ = std::move(interrupt);
  }

  // Upgrade requests for the handler's paths go to it (set before run(); it must outlive the
  // server). Null: none, and such requests are ordinary requests.
  void set_upgrade_handler(UpgradeHandler* handler) { upgrade_ = handler; }

  // Bodies of the spool's routes go to files under its limit (set before run(); it must outlive
  // the server). Null: every body is held in memory under kMaxBodyBytes.
  void set_body_spool(const BodySpool* spool) { spool_ = spool; }

  // Used by sessions.
  const Dispatcher& dispatcher() const { return dispatcher_; }
  AccessLog& log() { return log_; }
  bool stopping() const { return stopping_.load(); }
  void add_session(Session* s, std::weak_ptr<Session> w);
  void remove_session(Session* s);
  UpgradeHandler* upgrade_handler() const { return upgrade_; }
  const BodySpool* body_spool() const { return spool_; }

 private:
  void do_accept();
  void begin_stop();
  void poll_stopped(std::chrono::steady_clock::time_point deadline);

  const Dispatcher& dispatcher_;
  AccessLog& log_;
  UpgradeHandler* upgrade_ = nullptr;
  const BodySpool* spool_ = nullptr;
  unsigned threads_;
  // Before the io_context: sessions still queued in it deregister when it is destroyed.
  std::mutex sessions_mutex_;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions_;
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::acceptor acceptor_;
  // The signals and the stop's timers run on a thread of their own, so a stop begins and ends
  // on time even when every thread of the pool is busy with a request.
  boost::asio::io_context control_;
  boost::asio::signal_set signals_;
  boost::asio::steady_timer stop_timer_;
  std::function<void()> stop_interrupt_;
  std::atomic<bool> stopping_{false};
};

}  // namespace tulpor::http
