#pragma once
// Method + path routing. Patterns are "/"-separated segments; a segment ":name" captures one
// (percent-decoded) segment of the request path. Handlers receive a RequestContext and return a
// Response or throw ApiError.
//
// Groups carry a path prefix and middleware, so later parts slot in without touching this file:
//
//   auto api = router.group("/api/v1");
//   auto patients = api.group("/patients", {require_auth, clinic_scope});
//   patients.get("/:id", [&](RequestContext& ctx) { ... ctx.params.at("id") ... });

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/verb.hpp>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/query.h"

namespace tulpor::auth {
struct Principal;
}

namespace tulpor::http {

using Verb = boost::beast::http::verb;
using Headers = boost::beast::http::fields;

struct RequestContext {
  Verb method = Verb::get;
  std::string path;                           // the request path as sent, without the query
  std::map<std::string, std::string> params;  // ":name" captures, percent-decoded
  QueryParams query;
  const Headers* headers = nullptr;
  bool has_json_body = false;  // a JSON body was sent and parsed
  nlohmann::json body;         // the parsed body (null when none)
  std::string raw_body;        // the body as received (for non-JSON content types)
  std::string remote_address;
  // The signed-in caller, set by the authentication middleware (null on public routes).
  std::shared_ptr<const tulpor::auth::Principal> principal;

  // Header value, empty when absent.
  std::string_view header(std::string_view name) const;
  // The route parameter; throws std::out_of_range for a name the pattern does not declare.
  const std::string& param(const std::string& name) const { return params.at(name); }
};

struct Response;

// Hands a finished answer to the transport; call it exactly once, from any thread.
using Completion = std::function<void(Response)>;

struct Response {
  unsigned status = 200;
  std::string content_type;  // empty: no Content-Type (204)
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Set for an answer that is finished later (Response::deferred); the other fields are unused.
  std::function<void(Completion)> start;

  static Response json(const nlohmann::json& value, unsigned status = 200);
  static Response no_content();
  // An answer that waits on something slow outside the server (a network printer): once the
  // handler has returned, the transport calls `start` with a completion, and the request thread
  // goes back to other connections. `start` must not block; it arranges for the completion to be
  // called when the work is done. Errors are answers too (error_response), never exceptions.
  static Response deferred(std::function<void(Completion)> start);
  bool is_deferred() const { return static_cast<bool>(start); }
  Response& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

using Handler = std::function<Response(RequestContext&)>;
// Runs around a handler: may answer itself (or throw) instead of calling next, or add to the
// context (the signed-in user, the clinic) before calling it.
using Middleware = std::function<Response(RequestContext&, const Handler& next)>;

class Router;

class RouteGroup {
 public:
  RouteGroup(Router& router, std::string prefix, std::vector<Middleware> middleware)
      : router_(&router), prefix_(std::move(prefix)), middleware_(std::move(middleware)) {}

  RouteGroup group(std::string_view prefix, std::vector<Middleware> middleware = {}) const;
  RouteGroup& use(Middleware middleware);

  RouteGroup& add(Verb method, std::string_view pattern, Handler handler);
  RouteGroup& get(std::string_view pattern, Handler h) {
    return add(Verb::get, pattern, std::move(h));
  }
  RouteGroup& post(std::string_view pattern, Handler h) {
    return add(Verb::post, pattern, std::move(h));
  }
  RouteGroup& put(std::string_view pattern, Handler h) {
    return add(Verb::put, pattern, std::move(h));
  }
  RouteGroup& patch(std::string_view pattern, Handler h) {
    return add(Verb::patch, pattern, std::move(h));
  }
  RouteGroup& del(std::string_view pattern, Handler h) {
    return add(Verb::delete_, pattern, std::move(h));
  }

 private:
  Router* router_;
  std::string prefix_;
  std::vector<Middleware> middleware_;
};

class Router {
 public:
  struct Route {
    Verb method;
    std::string pattern;
    std::vector<std::string> segments;  // literal text, or ":name"
    Handler handler;                    // with the middleware already wrapped around it
  };

  struct Match {
    enum class Kind { Found, MethodNotAllowed, NotFound };
    Kind kind = Kind::NotFound;
    const Route* route = nullptr;
    std::map<std::string, std::string> params;
    std::vector<std::string> allowed;  // for MethodNotAllowed (and Found): the path's methods
  };

  // Registers a route; throws std::logic_error for a malformed pattern or a duplicate.
  void add(Verb method, std::string_view pattern, Handler handler,
           const std::vector<Middleware>& middleware = {});
  RouteGroup group(std::string_view prefix, std::vector<Middleware> middleware = {});

  // HEAD matches GET routes. Among several routes that fit the path, literal segments win over
  // parameters (left to right), so "/patients/search" beats "/patients/:id".
  Match match(Verb method, std::string_view path) const;

  const std::vector<std::unique_ptr<Route>>& routes() const { return routes_; }

 private:
  std::vector<std::unique_ptr<Route>> routes_;
};

}  // namespace tulpor::http
