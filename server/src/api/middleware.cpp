/*
 * Sets up the request guards. require_auth turns the bearer token into a Principal on the request
 * context, reading the member's role and permissions from the store. needs, needs_any and
 * administrative wrap a handler with a check on that Principal. They read it through principal(),
 * which throws a logic_error when require_auth did not run first, so these wrappers must sit
 * inside a group that has it.
 */
#include "api/middleware.h"

#include <memory>

#include "api/money/roles.h"
#include "auth/service.h"
#include "http/error.h"

namespace tulpor::api {

namespace http = tulpor::http;

namespace {

constexpr const char* kMemberInactive =
    "Hisobingiz klinikada o'chirilgan. Klinika administratoriga murojaat qiling";

}  // namespace

// The scheme is matched case-insensitively, including its trailing space, and spaces are trimmed
// from both ends of the token. For example, "BEARER  abc " gives "abc", while "Basic x" or a
// header shorter than 7 characters gives an empty token.
std::string_view bearer_token(const http::RequestContext& ctx) {
  std::string_view value = ctx.header("Authorization");
  if (value.size() < 7)
    return {};
  std::string scheme(value.substr(0, 7));
  for (char& ch : scheme)
    ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  if (scheme != "bearer ")
    return {};
  value.remove_prefix(7);
  while (!value.empty() && value.front() == ' ')
    value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ')
    value.remove_suffix(1);
  return value;
}

http::Middleware require_auth(tulpor::auth::AuthService& auth) {
  // An expired token gets its own message. An inactive member is refused with a 403 before any
  // principal is set.
  return [&auth](http::RequestContext& ctx, const http::Handler& next) {
    const std::string_view token = bearer_token(ctx);
    if (token.empty())
      throw http::ApiError::unauthorized();
    tulpor::auth::Caller caller;
    try {
      caller = auth.authenticate(token);
    } catch (const tulpor::auth::AuthError& e) {
      throw http::ApiError::unauthorized(e.is_expired_token()
                                             ? "Sessiya muddati tugagan, qayta kiring"
                                             : http::messages::kUnauthorized);
    }
    if (caller.member && !caller.member->active)
      throw http::ApiError(403, "MEMBER_INACTIVE", kMemberInactive);
    auto p = std::make_shared<tulpor::auth::Principal>();
    p->user_id = caller.claims.user_id;
    p->email = caller.claims.email;
    p->session_id = caller.claims.session_id;
    // A caller without a membership gets a Principal with no clinic, role or permissions, which
    // administrative then refuses.
    if (caller.member) {
      // The role and the maps as the store holds them now, not as the token was issued.
      p->clinic_id = caller.member->clinic_id;
      p->role = caller.member->role;
      p->permissions = tulpor::auth::member_permissions(*caller.member);
    }
    ctx.principal = std::move(p);
    return next(ctx);
  };
}

http::Handler needs(std::string permission, http::Handler handler) {
  return [permission = std::move(permission),
          handler = std::move(handler)](http::RequestContext& ctx) {
    const auto& who = principal(ctx);
    if (!who.can(permission))
      throw http::ApiError::forbidden();
    return handler(ctx);
  };
}

// One granted permission is enough. An empty list always refuses.
http::Handler needs_any(std::vector<std::string> permissions, http::Handler handler) {
  return [permissions = std::move(permissions),
          handler = std::move(handler)](http::RequestContext& ctx) {
    const auto& who = principal(ctx);
    for (const auto& permission : permissions)
      if (who.can(permission))
        return handler(ctx);
    throw http::ApiError::forbidden();
  };
}

const tulpor::auth::Principal& principal(const http::RequestContext& ctx) {
  if (!ctx.principal)
    throw std::logic_error("a signed-in route was registered without require_auth");
  return *ctx.principal;
}

// Requires a clinic membership and a role that money::require_administrative accepts before the
// handler runs.
http::Handler administrative(http::Handler handler) {
  return [handler = std::move(handler)](http::RequestContext& ctx) {
    const auto& who = principal(ctx);
    if (!who.clinic_id)
      throw http::ApiError::forbidden();
    money::require_administrative(who.role);
    return handler(ctx);
  };
}

}  // namespace tulpor::api
