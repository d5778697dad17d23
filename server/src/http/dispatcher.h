#pragma once
// One complete HTTP request in, one response out: CORS, the JSON body, routing, the error
// envelope and the built interface. No sockets here, so it is tested directly; server.cpp does the
// transport.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http/cors.h"
#include "http/error.h"
#include "http/router.h"
#include "http/static_site.h"

namespace tulpor::http {

using BeastRequest = boost::beast::http::request<boost::beast::http::string_body>;
using BeastResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Limits of one request.
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;  // JSON bodies
inline constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;

// Paths that belong to the server's services and never fall back to the interface.
bool is_service_path(std::string_view path);

class Dispatcher {
 public:
  Dispatcher(const Router& router, const StaticSite& site, const CorsPolicy& cors)
      : router_(router), site_(site), cors_(cors) {}

  // Never throws; every failure is an error envelope. A deferred answer is waited for here.
  BeastResponse handle(const BeastRequest& request, std::string_view remote_address = {}) const;

  // The same without waiting: `done` gets the response on this thread when it is ready now,
  // else on the thread that completes a deferred answer (Response::deferred).
  // `body_file`: where a spooled body was written (spooled_body_file()), empty for others.
  void handle_async(std::shared_ptr<const BeastRequest> request, std::string remote_address,
                    std::function<void(BeastResponse)> done, std::string body_file = {}) const;

  // The envelope for a request that could not be read completely (400, 413, 431). `headers` may
  // be what was read of the request's header (for CORS), or null. The connection is closed after.
  BeastResponse transport_error(const ApiError& error, const Headers* headers,
                                unsigned version = 11) const;

 private:
  Response route(const BeastRequest& request, std::string_view path, std::string_view query,
                 std::string_view remote_address, const std::string& body_file) const;
  // The response, unless a route deferred it: then `later` holds the deferred answer and the
  // returned response is unused.
  BeastResponse answer(const BeastRequest& request, std::string_view remote_address,
                       Response& later, const std::string& body_file = {}) const;
  BeastResponse serve_static(const BeastRequest& request) const;
  BeastResponse finish(Response response, const BeastRequest& request) const;
  void add_cors(BeastResponse& response, const Headers& request_headers) const;

  const Router& router_;
  const StaticSite& site_;
  const CorsPolicy& cors_;
};

Response error_response(const ApiError& error);

}  // namespace tulpor::http
