#pragma once
// Sends a finished ESC/POS stream to a network printer over raw TCP (AppSocket, port 9100 by
// default): resolve, connect, write everything, close. Runs on a thread of its own with an
// io_context, so a printer that does not answer holds a socket and a timer, never a request
// thread; each step has a deadline.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tulpor::printing {

struct LinkDeadlines {
  std::chrono::milliseconds connect{3000};  // name lookup and TCP connect together
  std::chrono::milliseconds write{5000};    // the whole stream handed to the printer
};

// Why a send failed: "connect" (lookup or connection refused / timed out) or "write".
struct SendFailure {
  std::string stage;
  std::string reason;  // the system's text, for the server log only
};

class RawPrinterLink {
 public:
  explicit RawPrinterLink(LinkDeadlines deadlines = {});
  ~RawPrinterLink();
  RawPrinterLink(const RawPrinterLink&) = delete;
  RawPrinterLink& operator=(const RawPrinterLink&) = delete;

  // Starts one send and returns at once; `done` runs on the link's thread with nullopt on
  // success. The bytes are copied.
  void send(std::string host, std::uint16_t port, std::string bytes,
            std::function<void(std::optional<SendFailure>)> done);

 private:
  LinkDeadlines deadlines_;
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace tulpor::printing
