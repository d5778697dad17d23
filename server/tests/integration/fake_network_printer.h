#pragma once
// A network thermal printer for the tests: a loopback TCP listener on a free port that keeps
// the bytes of each connection, read until the sender closes, as one job.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tulpor::testing {

class FakeNetworkPrinter {
 public:
  FakeNetworkPrinter();
  ~FakeNetworkPrinter();
  FakeNetworkPrinter(const FakeNetworkPrinter&) = delete;
  FakeNetworkPrinter& operator=(const FakeNetworkPrinter&) = delete;

  std::uint16_t port() const { return port_; }
  // The next finished job (the connection closed by the sender); nullopt after `timeout`.
  std::optional<std::string> next_job(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Jobs finished so far and not yet taken.
  std::size_t waiting_jobs();

 private:
  void serve();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> jobs_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// A loopback port that was just free and has nothing listening on it (connections are refused).
std::uint16_t closed_loopback_port();

}  // namespace tulpor::testing
