// /auth/v1: the part of the hosted sign-in service's protocol that the interface's JavaScript
// client uses. Errors here are in that protocol's shape ({ code, error_code, msg }), not in the
// clinic API's envelope, because the client turns them into its own error objects.
#include "api/routes.h"

#include "api/middleware.h"
#include "auth/service.h"

namespace tulpor::api::auth_service {

namespace http = tulpor::http;
using tulpor::auth::AuthError;

namespace {

http::Response protocol_error(const AuthError& e) {
  return http::Response::json(e.to_json(), e.status());
}

// Runs a handler and answers its AuthError in the protocol's shape.
http::Handler protocol(std::function<http::Response(http::RequestContext&)> fn) {
  return [fn = std::move(fn)](http::RequestContext& ctx) {
    try {
      return fn(ctx);
    } catch (const AuthError& e) {
      return protocol_error(e);
    }
  };
}

nlohmann::json body_of(const http::RequestContext& ctx) {
  if (ctx.raw_body.empty())
    return nlohmann::json::object();
  auto body = nlohmann::json::parse(ctx.raw_body, nullptr, false);
  if (body.is_discarded() || !body.is_object())
    throw AuthError(400, "bad_json", "Could not parse request body as JSON");
  return body;
}

std::string text_field(const nlohmann::json& body, const char* key) {
  if (!body.contains(key) || !body[key].is_string())
    return {};
  return body[key].get<std::string>();
}

tulpor::auth::Caller caller_of(tulpor::auth::AuthService& auth, const http::RequestContext& ctx) {
  const std::string_view token = bearer_token(ctx);
  if (token.empty())
    throw AuthError::no_authorization();
  return auth.authenticate(token);
}

}  // namespace

void register_routes(http::Router& router, Services& services) {
  auto& auth = services.auth;
  auto group = router.group("/auth/v1");

  group.post("/token", protocol([&auth](http::RequestContext& ctx) {
               const auto grant = ctx.query.get("grant_type").value_or("");
               const auto body = body_of(ctx);
               if (grant == "password") {
                 return http::Response::json(
                     auth.password_grant(text_field(body, "email"), text_field(body, "password")));
               }
               if (grant == "refresh_token") {
                 return http::Response::json(auth.refresh_grant(text_field(body, "refresh_token")));
               }
               throw AuthError(400, "unsupported_grant_type",
                               "unsupported_grant_type: grant_type must be password or "
                               "refresh_token");
             }));

  group.get("/user", protocol([&auth](http::RequestContext& ctx) {
              const auto caller = caller_of(auth, ctx);
              return http::Response::json(auth.user(caller.claims));
            }));

  group.post("/logout", protocol([&auth](http::RequestContext& ctx) {
               const auto caller = caller_of(auth, ctx);
               const auto scope = ctx.query.get("scope").value_or("global");
               tulpor::auth::LogoutScope s = tulpor::auth::LogoutScope::Global;
               if (scope == "local")
                 s = tulpor::auth::LogoutScope::Local;
               else if (scope == "others")
                 s = tulpor::auth::LogoutScope::Others;
               else if (scope != "global")
                 throw AuthError(400, "validation_failed",
                                 "Unsupported logout scope \"" + scope + "\"");
               auth.logout(caller.claims, s);
               return http::Response::no_content();
             }));

  group.post("/signup", protocol([&auth](http::RequestContext& ctx) {
               const auto body = body_of(ctx);
               std::string full_name;
               if (body.contains("data") && body["data"].is_object())
                 full_name = text_field(body["data"], "full_name");
               return http::Response::json(
                   auth.signup(text_field(body, "email"), text_field(body, "password"), full_name));
             }));

  group.get("/settings", [&auth](http::RequestContext&) {
    return http::Response::json({
        {"external", {{"email", true}, {"phone", false}, {"google", false}}},
        {"disable_signup", !auth.settings().signup_enabled},
        {"mailer_autoconfirm", true},
        {"phone_autoconfirm", false},
        {"sms_provider", ""},
        {"saml_enabled", false},
    });
  });

  // Outside providers need an OpenID client configured on the server; none is supported yet.
  group.get("/authorize", protocol([](http::RequestContext& ctx) -> http::Response {
              const auto provider = ctx.query.get("provider").value_or("");
              throw AuthError(400, "validation_failed",
                              provider.empty() ? "Unsupported provider: missing provider"
                                               : "Unsupported provider: provider is not enabled");
            }));
}

}  // namespace tulpor::api::auth_service
