// A bare WebSocket echo server on a loopback port: each text or binary message comes back as it
// came. It is the reference the realtime benchmark measures its deliveries against, so it does
// nothing else — no protocol, no database, no hub. Prints "listening on <port>" once bound.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <exception>
#include <iostream>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// One thread per connection: the benchmark opens a single connection.
void echo(tcp::socket socket) {
  try {
    socket.set_option(tcp::no_delay(true));
    websocket::stream<tcp::socket> ws(std::move(socket));
    ws.accept();
    beast::flat_buffer buffer;
    for (;;) {
      ws.read(buffer);
      ws.text(ws.got_text());
      ws.write(buffer.data());
      buffer.consume(buffer.size());
    }
  } catch (const std::exception&) {
    // The client went away.
  }
}

}  // namespace

int main() {
  try {
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), 0});
    std::cout << "listening on " << acceptor.local_endpoint().port() << std::endl;
    for (;;) {
      tcp::socket socket(ioc);
      acceptor.accept(socket);
      std::thread(echo, std::move(socket)).detach();
    }
  } catch (const std::exception& e) {
    std::cerr << "tulpor-ws-echo: " << e.what() << std::endl;
    return 1;
  }
}
