/*
 * Registers routes and finds the handler for a request path. Each pattern is split into segments
 * (literal, :param, or a final *rest). It is checked for malformed segments and for shapes that
 * would collide with an earlier route, then stored with its middleware already wrapped around its
 * handler. RouteGroup only gathers a prefix and middleware before calling Router::add.
 * Router::match tests every route against the path's parts and keeps the most specific one whose
 * method fits. It also collects the methods of every route that fits the path, for an Allow list
 * or a 405.
 */
#include "http/router.h"

#include <algorithm>
#include <stdexcept>

namespace tulpor::http {

std::string_view RequestContext::header(std::string_view name) const {
  // With no header set, or when the header is missing, the result is an empty view, the same as
  // for a header that is present with an empty value.
  if (!headers)
    return {};
  auto it = headers->find(name);
  return it == headers->end() ? std::string_view{} : std::string_view(it->value());
}

Response Response::json(const nlohmann::json& value, unsigned status) {
  Response r;
  r.status = status;
  r.content_type = "application/json; charset=utf-8";
  // With the replace handler, invalid UTF-8 in strings becomes U+FFFD instead of making dump
  // throw; ensure_ascii is off, so non-ASCII text is written as UTF-8.
  r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Response Response::no_content() {
  Response r;
  r.status = 204;
  return r;
}

Response Response::deferred(std::function<void(Completion)> start) {
  Response r;
  r.start = std::move(start);
  return r;
}

namespace {

// Examples: "/" gives one empty segment, and "/a/b/" gives "a", "b", "". A path that does not
// start with '/' gives none, and no route fits an empty list.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.empty() || path.front() != '/')
    return out;
  path.remove_prefix(1);
  while (true) {
    const auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos)
      break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

// Examples: "/api" and "v1" give "/api/v1", "/api/" and "/x" give "/api/x", and "/api" with "/"
// stays "/api"; two empty halves give "/".
std::string join(std::string_view a, std::string_view b) {
  std::string out(a);
  if (!out.empty() && out.back() == '/')
    out.pop_back();
  if (!b.empty() && b != "/") {
    if (b.front() != '/')
      out += '/';
    out += b;
  }
  return out.empty() ? "/" : out;
}

bool is_param(const std::string& segment) {
  return segment.size() > 1 && segment.front() == ':';
}

// A last segment "*name" captures the rest of the path: one or more segments, each
// percent-decoded, joined by "/" (empty ones kept, for the handler to judge).
bool is_rest(const std::string& segment) {
  return segment.size() > 1 && segment.front() == '*';
}

// 2 for a literal segment, 1 for a parameter, 0 for the rest of the path.
int rank(const std::string& segment) {
  return is_rest(segment) ? 0 : is_param(segment) ? 1 : 2;
}

// Literal segments rank above parameters, parameters above the rest of the path, compared left to
// right.
bool more_specific(const Router::Route& a, const Router::Route& b) {
  // Only the common prefix is compared. Routes equal there are not more specific than each other,
  // so match keeps the one registered first.
  for (std::size_t i = 0; i < a.segments.size() && i < b.segments.size(); ++i) {
    const int ra = rank(a.segments[i]);
    const int rb = rank(b.segments[i]);
    if (ra != rb)
      return ra > rb;
  }
  return false;
}

// Whether the route's segments fit the request path's parts.
bool fits(const Router::Route& route, const std::vector<std::string_view>& parts) {
  const bool rest = !route.segments.empty() && is_rest(route.segments.back());
  // A rest route needs at least one part, possibly empty, for its last segment; any other route
  // needs exactly as many parts as it has segments.
  if (rest ? parts.size() < route.segments.size() : parts.size() != route.segments.size())
    return false;
  for (std::size_t i = 0; i < route.segments.size(); ++i) {
    const auto& seg = route.segments[i];
    if (is_rest(seg))
      return true;  // the rest may hold empty segments: its handler judges the path
    // A parameter takes any non-empty part; a literal is compared with the decoded part, so
    // "/a%62" fits the literal "ab".
    if (is_param(seg) ? parts[i].empty() : percent_decode(parts[i]) != seg)
      return false;
  }
  return true;
}

std::string verb_name(Verb v) {
  return std::string(boost::beast::http::to_string(v));
}

}  // namespace

// The parent's middleware goes first, so it ends up wrapped outside the new middleware.
RouteGroup RouteGroup::group(std::string_view prefix, std::vector<Middleware> middleware) const {
  std::vector<Middleware> all = middleware_;
  all.insert(all.end(), middleware.begin(), middleware.end());
  return RouteGroup(*router_, join(prefix_, prefix), std::move(all));
}

// Only routes added after this call get the middleware, because Router::add wraps the list as it
// stands when that route is added.
RouteGroup& RouteGroup::use(Middleware middleware) {
  middleware_.push_back(std::move(middleware));
  return *this;
}

RouteGroup& RouteGroup::add(Verb method, std::string_view pattern, Handler handler) {
  router_->add(method, join(prefix_, pattern), std::move(handler), middleware_);
  return *this;
}

RouteGroup Router::group(std::string_view prefix, std::vector<Middleware> middleware) {
  return RouteGroup(*this, join("", prefix), std::move(middleware));
}

void Router::add(Verb method, std::string_view pattern, Handler handler,
                 const std::vector<Middleware>& middleware) {
  if (!handler)
    throw std::logic_error("route without handler: " + std::string(pattern));
  if (pattern.empty() || pattern.front() != '/') {
    throw std::logic_error("route pattern must start with '/': " + std::string(pattern));
  }
  auto route = std::make_unique<Route>();
  route->method = method;
  route->pattern = std::string(pattern);
  std::vector<std::string> names;
  for (std::string_view s : split_path(pattern)) {
    // Only "/" may have an empty segment, so patterns such as "/a//b" and "/a/" are refused.
    if (s.empty() && pattern != "/") {
      throw std::logic_error("empty segment in route pattern: " + std::string(pattern));
    }
    std::string segment(s);
    if (segment == ":" || segment == "*")
      throw std::logic_error("unnamed parameter in " + std::string(pattern));
    // The check compares positions in pattern: the *rest segment must end where the pattern ends.
    if (is_rest(segment) && s.data() + s.size() != pattern.data() + pattern.size())
      throw std::logic_error("the rest of the path must be the last segment: " +
                             std::string(pattern));
    if (is_param(segment) || is_rest(segment)) {
      if (std::find(names.begin(), names.end(), segment) != names.end()) {
        throw std::logic_error("parameter named twice in " + std::string(pattern));
      }
      names.push_back(segment);
    }
    route->segments.push_back(std::move(segment));
  }
  // Same method and same shape (parameter names aside) would make one route unreachable.
  for (const auto& other : routes_) {
    if (other->method != method || other->segments.size() != route->segments.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; i < route->segments.size() && same; ++i) {
      const int ra = rank(route->segments[i]);
      const int rb = rank(other->segments[i]);
      // Parameters and rests match each other's rank whatever their names, while literals must be
      // equal. Example: "/u/:id" and "/u/:name" collide, but "/u/:id" and "/u/me" do not.
      same = ra == rb && (ra < 2 || route->segments[i] == other->segments[i]);
    }
    if (same) {
      throw std::logic_error("duplicate route " + verb_name(method) + " " + std::string(pattern) +
                             " (already " + other->pattern + ")");
    }
  }

  // Wrap the middleware around the handler once, outermost first.
  Handler wrapped = std::move(handler);
  // Walking backwards makes the first middleware the outermost: with [a, b], a runs first, its
  // next calls b, and b's next is the handler.
  for (auto it = middleware.rbegin(); it != middleware.rend(); ++it) {
    wrapped = [mw = *it, next = std::move(wrapped)](RequestContext& ctx) { return mw(ctx, next); };
  }
  route->handler = std::move(wrapped);
  // Each Route is owned by its own unique_ptr, so a Match::route pointer stays valid as more
  // routes are added.
  routes_.push_back(std::move(route));
}

Router::Match Router::match(Verb method, std::string_view path) const {
  const auto parts = split_path(path);
  Match result;
  const Route* best = nullptr;
  std::vector<Verb> methods;
  for (const auto& route : routes_) {
    if (!fits(*route, parts))
      continue;
    // The method of each route that fits the path is recorded, even when it does not fit the
    // request's method, so a 405 can list it.
    if (std::find(methods.begin(), methods.end(), route->method) == methods.end()) {
      methods.push_back(route->method);
    }
    const bool method_fits =
        route->method == method || (method == Verb::head && route->method == Verb::get);
    if (method_fits && (!best || more_specific(*route, *best)))
      best = route.get();
  }
  // When no route fits the path at all, the default-constructed Match is returned.
  if (methods.empty())
    return result;

  // Sorted by Verb's order; HEAD is listed right after GET, and OPTIONS always comes last.
  std::sort(methods.begin(), methods.end());
  for (Verb v : methods) {
    result.allowed.push_back(verb_name(v));
    if (v == Verb::get)
      result.allowed.push_back("HEAD");
  }
  result.allowed.push_back("OPTIONS");

  if (!best) {
    result.kind = Match::Kind::MethodNotAllowed;
    return result;
  }
  result.kind = Match::Kind::Found;
  result.route = best;
  for (std::size_t i = 0; i < best->segments.size(); ++i) {
    const auto& seg = best->segments[i];
    if (is_param(seg)) {
      // Parts are decoded only after the path is split, so "%2F" puts a '/' inside a parameter
      // value without adding a segment.
      result.params.emplace(seg.substr(1), percent_decode(parts[i]));
    } else if (is_rest(seg)) {
      std::string rest;
      for (std::size_t j = i; j < parts.size(); ++j) {
        if (j > i)
          rest += '/';
        rest += percent_decode(parts[j]);
      }
      result.params.emplace(seg.substr(1), std::move(rest));
    }
  }
  return result;
}

}  // namespace tulpor::http
