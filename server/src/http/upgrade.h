#pragma once
// A service that takes over connections whose request asks for a protocol upgrade at its path
// (the realtime WebSocket endpoint). The HTTP server hands it the connection with the request it
// read; from then on the connection is the service's, including the server's clean stop.

#include <boost/beast/core/tcp_stream.hpp>
#include <cstddef>
#include <string>
#include <string_view>

#include "http/dispatcher.h"

namespace tulpor::http {

class UpgradeHandler {
 public:
  virtual ~UpgradeHandler() = default;
  // Whether requests for `path` (without the query) belong to this service.
  virtual bool handles(std::string_view path) const = 0;
  // Takes the connection over; `request` is a WebSocket upgrade for one of its paths.
  virtual void take(boost::beast::tcp_stream stream, BeastRequest request, std::string remote) = 0;
  // The server begins to stop: close every connection cleanly (thread-safe).
  virtual void stop() = 0;
  // Connections still open (the server waits for them, up to its grace time).
  virtual std::size_t open_connections() const = 0;
};

}  // namespace tulpor::http
