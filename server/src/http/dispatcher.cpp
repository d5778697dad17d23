/*
 * Turns one parsed request into one response. answer handles CORS preflights, sends service paths
 * to route and everything else to serve_static. route parses the body, matches the router and
 * turns every exception into an error envelope. finish then translates error bodies and sets the
 * shared headers, cookies, HEAD body and CORS. A route may return a deferred Response: handle
 * waits for it through a promise, while handle_async hands it to a callback. A spooled body's file
 * reaches handlers through a thread-local pointer that is set only while route runs.
 */
#include "http/dispatcher.h"

#include <array>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/field.hpp>
#include <cctype>
#include <future>
#include <iostream>

#include "db/connection.h"
#include "http/access_log.h"
#include "http/body_spool.h"
#include "http/input_guard.h"
#include "http/message_catalog.h"
#include "http/query.h"
#include "tulpor/webassets/csp.h"

namespace tulpor::http {

namespace bhttp = boost::beast::http;

// A prefix counts only as a whole segment: "/api" and "/api/x" match, "/apix" does not.
bool is_service_path(std::string_view path) {
  static constexpr std::array<std::string_view, 7> kPrefixes = {
      "/api", "/auth", "/realtime", "/storage", "/rest", "/sandbox", "/download"};
  for (std::string_view p : kPrefixes) {
    if (path.starts_with(p) && (path.size() == p.size() || path[p.size()] == '/'))
      return true;
  }
  return false;
}

namespace {

// Points at the caller's body_file string; it is meaningful only while a SpooledBodyScope lives on
// this thread.
thread_local const std::string* current_spooled_body = nullptr;

// Makes a spooled body's file known to the handler that runs on this thread.
class SpooledBodyScope {
 public:
  explicit SpooledBodyScope(const std::string& file) {
    // An empty file name leaves the pointer null, so spooled_body_file returns the empty string.
    current_spooled_body = file.empty() ? nullptr : &file;
  }
  // Reset on scope exit, so a handler run later on the same thread never sees a previous request's
  // file.
  ~SpooledBodyScope() { current_spooled_body = nullptr; }
  SpooledBodyScope(const SpooledBodyScope&) = delete;
  SpooledBodyScope& operator=(const SpooledBodyScope&) = delete;
};

}  // namespace

const std::string& spooled_body_file() {
  static const std::string kNone;
  // kNone is static, so the returned reference stays valid after the call.
  return current_spooled_body ? *current_spooled_body : kNone;
}

Response error_response(const ApiError& error) {
  return Response::json(error.to_json(), error.status());
}

namespace {

bool is_json_api_path(std::string_view path) {
  // Matches the exact root or paths below it; "/api/v1x" does not match.
  return path == "/api/v1" || path.starts_with("/api/v1/");
}

// The clinic API speaks JSON only (the interface's client sends Content-Type: application/json
// on every request), so every /api/v1 body is parsed as JSON, whatever its Content-Type says,
// except the two kinds that later upload endpoints take as they are.
bool is_raw_upload(std::string_view content_type) {
  // Keeps only the media type: text after ';' is dropped, the rest lowercased and trailing spaces
  // removed. For example, "Multipart/Form-Data ; boundary=x" becomes "multipart/form-data" and
  // matches. Leading spaces are not trimmed.
  std::string lower(content_type.substr(0, content_type.find(';')));
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!lower.empty() && lower.back() == ' ')
    lower.pop_back();
  return lower == "multipart/form-data" || lower == "application/octet-stream";
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) {
    if (!out.empty())
      out += ", ";
    out += s;
  }
  return out;
}

// For HEAD the body is dropped, but Content-Length still reports the size a GET would send.
void set_body(BeastResponse& res, std::string body, bool head) {
  const auto size = body.size();
  if (head) {
    res.body().clear();
    res.content_length(size);
  } else {
    res.body() = std::move(body);
    res.content_length(size);
  }
}

// Starts a deferred answer; a `start` that throws completes with the generic 500 at once.
void start_deferred(Response& later, Completion complete) {
  try {
    later.start(complete);
  } catch (const std::exception& e) {
    std::cerr << "tulpor-server: error starting a deferred answer: " << e.what() << std::endl;
    // The generic 500 goes through the same completion, so the caller still receives an answer.
    complete(error_response(ApiError::internal()));
  }
}

}  // namespace

// Only an allowed Origin is echoed back. Vary gains "Origin" unless it already names it, so caches
// keep per-origin copies apart.
void Dispatcher::add_cors(BeastResponse& response, const Headers& request_headers) const {
  auto it = request_headers.find(bhttp::field::origin);
  if (it == request_headers.end() || !cors_.allows(it->value()))
    return;
  response.set(bhttp::field::access_control_allow_origin, it->value());
  const std::string_view vary = response[bhttp::field::vary];
  if (vary.empty()) {
    response.set(bhttp::field::vary, "Origin");
  } else if (vary.find("Origin") == std::string_view::npos) {
    response.set(bhttp::field::vary, std::string(vary) + ", Origin");
  }
  response.set(bhttp::field::access_control_expose_headers, kCorsExposeHeaders);
}

// Builds the wire response from a handler's Response. Error bodies (status 400 and above) are
// translated first. Then status, content type, no-store, nosniff, the handler's headers, the body
// and CORS are set, and the client's keep-alive choice is kept.
BeastResponse Dispatcher::finish(Response r, const BeastRequest& request) const {
  // Error answers speak the language the request asks for (Uzbek when it names none offered).
  if (r.status >= 400 && !r.body.empty())
    r.body = translate_error_body(r.body, answer_language(request[bhttp::field::accept_language]));
  BeastResponse res{static_cast<bhttp::status>(r.status), request.version()};
  if (!r.content_type.empty())
    res.set(bhttp::field::content_type, r.content_type);
  res.set(bhttp::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  // Each cookie is a header line of its own; any other name appears once, the last value kept.
  for (auto& [name, value] : r.headers) {
    // Headers are compared case-insensitively; insert adds another Set-Cookie line while set
    // replaces any earlier value.
    if (boost::beast::iequals(name, "Set-Cookie"))
      res.insert(name, value);
    else
      res.set(name, value);
  }
  // 204 and 304 carry no body, so whatever body the handler produced is discarded.
  if (r.status == 204 || r.status == 304) {
    res.body().clear();
  } else {
    set_body(res, std::move(r.body), request.method() == bhttp::verb::head);
  }
  add_cors(res, request);
  res.keep_alive(request.keep_alive());
  return res;
}

// Built without finish, so the body gets no translation and the response carries no handler
// headers. keep_alive is off because the connection is closed afterwards.
BeastResponse Dispatcher::transport_error(const ApiError& error, const Headers* headers,
                                          unsigned version) const {
  BeastResponse res{static_cast<bhttp::status>(error.status()), version};
  res.set(bhttp::field::content_type, "application/json; charset=utf-8");
  res.set(bhttp::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  set_body(res, error_response(error).body, false);
  if (headers)
    add_cors(res, *headers);
  res.keep_alive(false);
  return res;
}

// answer fills `later` only when a route deferred. The future then blocks this thread until the
// completion runs on whichever thread finishes the work.
BeastResponse Dispatcher::handle(const BeastRequest& request, std::string_view remote) const {
  Response later;
  BeastResponse res = answer(request, remote, later);
  if (!later.is_deferred())
    return res;
  std::promise<Response> promise;
  auto result = promise.get_future();
  // The lambda holds the promise by reference; result.get() below keeps this frame waiting until
  // set_value has been called.
  start_deferred(later, [&promise](Response r) { promise.set_value(std::move(r)); });
  return finish(result.get(), request);
}

void Dispatcher::handle_async(std::shared_ptr<const BeastRequest> request, std::string remote,
                              std::function<void(BeastResponse)> done,
                              std::string body_file) const {
  Response later;
  BeastResponse res = answer(*request, remote, later, body_file);
  if (!later.is_deferred())
    return done(std::move(res));
  // The request's shared_ptr and `done` are captured by the completion so they outlive this call;
  // finish then runs on the completing thread.
  start_deferred(later, [this, request, done = std::move(done)](Response r) {
    done(finish(std::move(r), *request));
  });
}

BeastResponse Dispatcher::answer(const BeastRequest& request, std::string_view remote,
                                 Response& later, const std::string& body_file) const {
  const std::string_view target = request.target();
  // A target not starting with '/' (an absolute URL or "*") gets a 400 before any routing.
  if (target.empty() || target.front() != '/') {
    return finish(error_response(ApiError::bad_request()), request);
  }
  const Target parts = split_target(target);

  // CORS preflight: answered for any path, before routing.
  if (request.method() == bhttp::verb::options &&
      request.find(bhttp::field::access_control_request_method) != request.end() &&
      request.find(bhttp::field::origin) != request.end()) {
    // A preflight is an OPTIONS request carrying both Origin and Access-Control-Request-Method. A
    // disallowed origin gets a 403; an allowed one gets a 204 with the allowed methods, allowed
    // headers and a 600-second max age.
    if (!cors_.allows(request[bhttp::field::origin])) {
      return finish(
          error_response(ApiError(403, "ORIGIN_NOT_ALLOWED", messages::kOriginNotAllowed)),
          request);
    }
    Response r = Response::no_content();
    r.header("Access-Control-Allow-Methods", std::string(kCorsAllowMethods));
    r.header("Access-Control-Allow-Headers", std::string(kCorsAllowHeaders));
    r.header("Access-Control-Max-Age", std::string(kCorsMaxAgeSeconds));
    r.header("Vary", "Origin, Access-Control-Request-Method, Access-Control-Request-Headers");
    return finish(std::move(r), request);
  }

  // Only service paths are routed; every other path, whatever its method, goes to the built
  // interface.
  if (is_service_path(parts.path)) {
    Response r = route(request, parts.path, parts.query, remote, body_file);
    if (r.is_deferred()) {
      later = std::move(r);
      // The returned empty response is unused; callers check later.is_deferred() first.
      return {};
    }
    return finish(std::move(r), request);
  }
  return serve_static(request);
}

Response Dispatcher::route(const BeastRequest& request, std::string_view path,
                           std::string_view query, std::string_view remote,
                           const std::string& body_file) const {
  try {
    RequestContext ctx;
    ctx.method = request.method();
    ctx.path = std::string(path);
    // The scope ends when route returns, so a handler sees the spooled file only while it runs
    // synchronously inside route.
    const SpooledBodyScope spooled(body_file);
    ctx.headers = &request.base();
    ctx.remote_address = std::string(remote);

    // The JSON body first, so malformed JSON is a 400 on any /api/v1 path, known or not.
    if (!request.body().empty()) {
      // A non-empty /api/v1 body is parsed as JSON unless it is multipart or octet-stream. parse
      // runs with exceptions off and returns a discarded value on bad input, which becomes a 400
      // INVALID_JSON. Every other body is kept raw.
      if (is_json_api_path(path) && !is_raw_upload(request[bhttp::field::content_type])) {
        ctx.body = nlohmann::json::parse(request.body(), nullptr, false);
        if (ctx.body.is_discarded())
          throw ApiError::invalid_json();
        ctx.has_json_body = true;
      } else {
        ctx.raw_body = request.body();
      }
    }

    Router::Match match = router_.match(request.method(), path);
    if (match.kind == Router::Match::Kind::NotFound)
      throw ApiError::not_found();
    // An OPTIONS request that is not a preflight, on a known path, gets a 204 with Allow even when
    // OPTIONS is not among the route's methods, so it never reaches the 405 below.
    if (request.method() == bhttp::verb::options) {
      return Response::no_content().header("Allow", join(match.allowed));
    }
    if (match.kind == Router::Match::Kind::MethodNotAllowed) {
      return error_response(ApiError::method_not_allowed()).header("Allow", join(match.allowed));
    }
    ctx.params = std::move(match.params);
    // Query parsing and guard_input run only after a match, so an unknown path is a 404 even with
    // a malformed query.
    ctx.query = QueryParams::parse(query);
    guard_input(ctx.query, ctx.body);
    return match.route->handler(ctx);
  } catch (const ApiError& e) {
    return error_response(e);
  } catch (const tulpor::db::DbError& e) {
    // Busy or serialization failures become a 503 with Retry-After: 1; any other store error is a
    // 500. The log line uses loggable_path, so key segments stay hidden.
    if (e.kind() == tulpor::db::ErrorKind::Busy ||
        e.kind() == tulpor::db::ErrorKind::Serialization) {
      std::cerr << "tulpor-server: store busy in " << request.method_string() << " "
                << loggable_path(path) << ": " << e.what() << std::endl;
      return error_response(ApiError::store_busy()).header("Retry-After", "1");
    }
    std::cerr << "tulpor-server: error in " << request.method_string() << " " << loggable_path(path)
              << ": " << e.what() << std::endl;
    return error_response(ApiError::internal());
  } catch (const std::exception& e) {
    std::cerr << "tulpor-server: error in " << request.method_string() << " " << loggable_path(path)
              << ": " << e.what() << std::endl;
    return error_response(ApiError::internal());
  } catch (...) {
    // The catch-all keeps route from throwing even for non-standard exceptions.
    std::cerr << "tulpor-server: unknown error in " << request.method_string() << " "
              << loggable_path(path) << std::endl;
    return error_response(ApiError::internal());
  }
}

BeastResponse Dispatcher::serve_static(const BeastRequest& request) const {
  const auto method = request.method();
  // The interface answers GET and HEAD. OPTIONS gets a 204 with Allow; any other method gets a
  // 405.
  if (method != bhttp::verb::get && method != bhttp::verb::head) {
    if (method == bhttp::verb::options) {
      return finish(Response::no_content().header("Allow", "GET, HEAD, OPTIONS"), request);
    }
    return finish(
        error_response(ApiError::method_not_allowed()).header("Allow", "GET, HEAD, OPTIONS"),
        request);
  }
  // The Brotli variant is chosen from Accept-Encoding; Vary: Accept-Encoding below keeps caches
  // from mixing the two encodings.
  const bool br = accepts_brotli(request[bhttp::field::accept_encoding]);
  const auto file = site_.lookup(request.target(), br);
  if (!file) {
    // A file that cannot be found is a 500 when the site reports itself available, otherwise a 503
    // INTERFACE_NOT_BUILT.
    const bool built = site_.available();
    return finish(
        error_response(built ? ApiError::internal()
                             : ApiError(503, "INTERFACE_NOT_BUILT", messages::kInterfaceNotBuilt)),
        request);
  }

  // Static responses bypass finish, so they keep the file's own cache policy and get no error
  // translation.
  BeastResponse res{bhttp::status::ok, request.version()};
  res.set(bhttp::field::content_type, file->content_type);
  res.set(bhttp::field::cache_control, file->cache_control);
  res.set("X-Content-Type-Options", "nosniff");
  res.set(bhttp::field::vary, "Accept-Encoding");
  if (file->brotli)
    res.set(bhttp::field::content_encoding, "br");
  // Only the entry page gets the content security policy and the referrer policy.
  if (file->is_entry_page) {
    res.set("Content-Security-Policy", tulpor::webassets::build_content_security_policy());
    res.set("Referrer-Policy", "strict-origin-when-cross-origin");
  }
  set_body(res, std::string(file->bytes()), method == bhttp::verb::head);
  add_cors(res, request);
  res.keep_alive(request.keep_alive());
  return res;
}

}  // namespace tulpor::http
