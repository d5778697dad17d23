#pragma once
// Authentication and permission checks of the clinic API.
//
//   auto signed_in = api.group("", {require_auth(services.auth)});
//   signed_in.get("/clinic", needs("settings.view", [&](RequestContext& ctx) {
//     const auto& who = principal(ctx);  // who.clinic_id scopes every query
//   }));

#include <string>
#include <vector>

#include "auth/principal.h"
#include "http/router.h"

namespace tulpor::auth {
class AuthService;
}

namespace tulpor::api {

// Verifies the bearer token and its session and puts the caller on the request; anything else
// is 401 UNAUTHORIZED in the envelope.
tulpor::http::Middleware require_auth(tulpor::auth::AuthService& auth);

// Wraps a handler of a clinic route: the caller must belong to a clinic and hold `permission`,
// else 403 FORBIDDEN.
tulpor::http::Handler needs(std::string permission, tulpor::http::Handler handler);

// The same for a route that any of several rights opens (a read that desks of different roles
// share): the caller must hold at least one of `permissions`, else 403 FORBIDDEN.
tulpor::http::Handler needs_any(std::vector<std::string> permissions,
                                tulpor::http::Handler handler);

// Wraps a handler that only the clinic's administrative roles (owner, administrator, super admin)
// may call: others are 403 "Bu amal faqat klinika administratori yoki egasi uchun".
tulpor::http::Handler administrative(tulpor::http::Handler handler);

// The caller put on the request by require_auth.
const tulpor::auth::Principal& principal(const tulpor::http::RequestContext& ctx);

// The bearer token of the Authorization header; empty when there is none.
std::string_view bearer_token(const tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api
