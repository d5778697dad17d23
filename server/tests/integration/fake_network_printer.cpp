#include "fake_network_printer.h"

#include <array>
#include <boost/asio/read.hpp>

namespace tulpor::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

FakeNetworkPrinter::FakeNetworkPrinter()
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  port_ = acceptor_.local_endpoint().port();
  thread_ = std::thread([this] { serve(); });
}

// A blocking accept does not wake up when the acceptor is closed from another thread, so the
// listener is woken by one last connection of its own.
FakeNetworkPrinter::~FakeNetworkPrinter() {
  stopping_ = true;
  {
    asio::io_context io;
    tcp::socket wake(io);
    boost::system::error_code ec;
    wake.connect(acceptor_.local_endpoint(), ec);
  }
  thread_.join();
}

// One connection at a time, read to its end: enough for a printer the server sends whole jobs to.
void FakeNetworkPrinter::serve() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    if (ec || stopping_)
      return;
    std::string job;
    std::array<char, 4096> chunk{};
    for (;;) {
      const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
      job.append(chunk.data(), n);
      if (ec)
        break;
    }
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ready_.notify_all();
  }
}

std::optional<std::string> FakeNetworkPrinter::next_job(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!ready_.wait_for(lock, timeout, [this] { return !jobs_.empty(); }))
    return std::nullopt;
  std::string job = std::move(jobs_.front());
  jobs_.erase(jobs_.begin());
  return job;
}

std::size_t FakeNetworkPrinter::waiting_jobs() {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

std::uint16_t closed_loopback_port() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::uint16_t port = acceptor.local_endpoint().port();
  acceptor.close();
  return port;
}

}  // namespace tulpor::testing
