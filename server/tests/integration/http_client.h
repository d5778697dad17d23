#pragma once
// A small blocking HTTP/1.1 client over Beast for the tests: one connection, requests written
// either as Beast messages or as raw bytes (for framing cases), responses read one at a time.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tulpor::testing {

using Response = boost::beast::http::response<boost::beast::http::string_body>;
using Headers = std::vector<std::pair<std::string, std::string>>;

class Connection {
 public:
  explicit Connection(std::uint16_t port);
  ~Connection();

  // Sends a request (keep-alive) and reads its response.
  Response request(boost::beast::http::verb method, const std::string& target,
                   const std::string& body = {}, const Headers& headers = {});
  void send_raw(const std::string& bytes);
  // Reads one response; for a HEAD request pass head = true (no body follows).
  Response read(bool head = false);
  // True when the server closed the connection (reads EOF within the timeout).
  bool closed_by_server(int timeout_ms = 3000);

 private:
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// One request on a fresh connection.
Response fetch(std::uint16_t port, boost::beast::http::verb method, const std::string& target,
               const std::string& body = {}, const Headers& headers = {});

}  // namespace tulpor::testing
