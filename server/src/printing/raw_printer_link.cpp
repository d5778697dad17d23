/*
 * Carries one raw print stream per call: send() posts to the link's own io_context thread, where a
 * SendJob resolves the host, connects, writes all bytes, half-closes and reports through `done`.
 * Each SendJob keeps itself alive through the shared_from_this copy captured in every pending
 * handler. One steady_timer is armed for the connect stage and again for the write stage. finish()
 * is the single exit: it cancels the timer, closes the socket and calls `done`, and its flag turns
 * any later call (a late timer or a cancelled operation's handler) into nothing.
 */
#include "printing/raw_printer_link.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <iostream>
#include <memory>

namespace tulpor::printing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// One send: owns its socket, resolver, timer and bytes until `done` has run.
class SendJob : public std::enable_shared_from_this<SendJob> {
 public:
  SendJob(asio::io_context& io, LinkDeadlines deadlines, std::string bytes,
          std::function<void(std::optional<SendFailure>)> done)
      : resolver_(io),
        socket_(io),
        timer_(io),
        deadlines_(deadlines),
        bytes_(std::move(bytes)),
        done_(std::move(done)) {}

  // The connect deadline covers both the lookup and the connect; numeric_service makes the port
  // string be read as a number, not looked up as a service name.
  void start(const std::string& host, std::uint16_t port) {
    arm(deadlines_.connect, "connect");
    resolver_.async_resolve(
        host, std::to_string(port), tcp::resolver::numeric_service,
        [self = shared_from_this()](boost::system::error_code ec, tcp::resolver::results_type r) {
          if (ec)
            return self->finish(SendFailure{"connect", ec.message()});
          asio::async_connect(self->socket_, r,
                              [self](boost::system::error_code cec, const tcp::endpoint&) {
                                if (cec)
                                  return self->finish(SendFailure{"connect", cec.message()});
                                self->write();
                              });
        });
  }

 private:
  // A deadline for the current step: when it passes, the send fails at once (a name lookup
  // cannot be interrupted, so its late answer is ignored) and the pending step is cancelled.
  void arm(std::chrono::milliseconds after, const char* stage) {
    // expires_after cancels the earlier wait, so when write() re-arms, the connect-stage handler
    // sees an error and returns.
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this(), stage](boost::system::error_code ec) {
      if (ec)
        return;  // re-armed or finished
      // Cancelling the resolver hands its pending handler an error; a connect or write in progress
      // ends when finish() closes the socket. Either way, that handler's own finish() call is
      // ignored.
      self->resolver_.cancel();
      self->finish(SendFailure{stage, "timed out"});
    });
  }

  void write() {
    arm(deadlines_.write, "write");
    asio::async_write(socket_, asio::buffer(bytes_),
                      [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                        if (ec)
                          return self->finish(SendFailure{"write", ec.message()});
                        boost::system::error_code ignored;
                        // Half-closing the send side marks the end of the stream for the printer;
                        // an error here does not turn the completed write into a failure.
                        self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                        self->finish(std::nullopt);
                      });
  }

  void finish(std::optional<SendFailure> failure) {
    if (finished_)
      return;
    finished_ = true;
    timer_.cancel();
    boost::system::error_code ignored;
    socket_.close(ignored);
    // An exception from `done` is logged here so it cannot propagate out of io_context::run and
    // end the link's thread.
    try {
      done_(std::move(failure));
    } catch (const std::exception& e) {
      std::cerr << "tulpor-server: print completion failed: " << e.what() << std::endl;
    }
  }

  tcp::resolver resolver_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  LinkDeadlines deadlines_;
  std::string bytes_;
  std::function<void(std::optional<SendFailure>)> done_;
  bool finished_ = false;
};

}  // namespace

RawPrinterLink::RawPrinterLink(LinkDeadlines deadlines)
    : deadlines_(deadlines), work_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}

// The guard is released and the context stopped so that run() returns and join can finish; sends
// still queued are destroyed with the context without their `done` being called.
RawPrinterLink::~RawPrinterLink() {
  work_.reset();
  io_.stop();
  thread_.join();
}

void RawPrinterLink::send(std::string host, std::uint16_t port, std::string bytes,
                          std::function<void(std::optional<SendFailure>)> done) {
  // The job is created on the link's thread, so all of its socket, resolver and timer work happens
  // on that one thread.
  asio::post(io_, [this, host = std::move(host), port, bytes = std::move(bytes),
                   done = std::move(done)]() mutable {
    std::make_shared<SendJob>(io_, deadlines_, std::move(bytes), std::move(done))
        ->start(host, port);
  });
}

}  // namespace tulpor::printing
