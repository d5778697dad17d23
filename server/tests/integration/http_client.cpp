/*
 * Implements the blocking test client: each Connection owns its io_context and one loopback
 * socket, requests are written with Beast, and responses are parsed through a buffer kept across
 * reads. Bytes read past one response stay in that buffer for the next read, which is what lets a
 * test pipeline several raw requests and read the answers one by one.
 */
#include "http_client.h"

#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace tulpor::testing {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;

Connection::Connection(std::uint16_t port) : socket_(ioc_) {
  socket_.connect({asio::ip::make_address("127.0.0.1"), port});
}

Connection::~Connection() {
  boost::system::error_code ec;
  socket_.close(ec);
}

Response Connection::request(bhttp::verb method, const std::string& target, const std::string& body,
                             const Headers& headers) {
  bhttp::request<bhttp::string_body> req{method, target, 11};
  req.set(bhttp::field::host, "127.0.0.1");
  for (const auto& [k, v] : headers)
    req.set(k, v);
  req.body() = body;
  req.prepare_payload();
  bhttp::write(socket_, req);
  return read(method == bhttp::verb::head);
}

void Connection::send_raw(const std::string& bytes) {
  asio::write(socket_, asio::buffer(bytes));
}

Response Connection::read(bool head) {
  bhttp::response_parser<bhttp::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  // A HEAD answer carries Content-Length but no body, so skipping the body stops the parser from
  // waiting for bytes that never come.
  parser.skip(head);
  bhttp::read(socket_, buffer_, parser);
  return parser.release();
}

bool Connection::closed_by_server(int timeout_ms) {
  pollfd p{socket_.native_handle(), POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0)
    return false;
  char c;
  boost::system::error_code ec;
  // Only an orderly close gives zero bytes together with an error (EOF); a byte of data means the
  // server kept the connection and answered more, and a poll timeout has already returned false.
  const auto n = socket_.read_some(asio::buffer(&c, 1), ec);
  return n == 0 && ec;
}

Response fetch(std::uint16_t port, bhttp::verb method, const std::string& target,
               const std::string& body, const Headers& headers) {
  Connection c(port);
  return c.request(method, target, body, headers);
}

}  // namespace tulpor::testing
