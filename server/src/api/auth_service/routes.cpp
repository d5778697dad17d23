// /auth/v1: the part of the hosted sign-in service's protocol that the interface's JavaScript
// client uses. Errors here are in that protocol's shape ({ code, error_code, msg }), not in the
// clinic API's envelope, because the client turns them into its own error objects.
#include "api/routes.h"

#include <iostream>

#include "api/middleware.h"
#include "api/text_limits.h"
#include "auth/oauth.h"
#include "auth/service.h"
#include "http/input_guard.h"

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
    throw AuthError(400, "bad_json", "So‘rov tanasi yaroqli JSON emas");
  return body;
}

// The key's text, empty when absent; 400 validation_failed for a text no form sends: longer than
// a note or holding a control character.
std::string text_field(const nlohmann::json& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string())
    return {};
  const auto& text = body[key].get_ref<const std::string&>();
  if (text.size() > text_limits::kNote || http::has_control_character(text))
    throw AuthError(400, "validation_failed",
                    std::string("Maydon juda uzun yoki ruxsat etilmagan belgi bor: ") + key);
  return text;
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
                               "grant_type faqat password yoki refresh_token bo‘lishi mumkin");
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
                                 "Chiqish doirasi noto‘g‘ri: \"" + scope + "\"");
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

  // Google: off unless <data-dir>/oauth-google.json configures an OpenID client.
  group.get("/authorize", protocol([&services](http::RequestContext& ctx) -> http::Response {
              const auto provider = ctx.query.get("provider").value_or("");
              if (provider.empty())
                throw AuthError(400, "validation_failed", "Kirish provayderi ko‘rsatilmagan");
              if (provider != "google" || !services.google) {
                throw AuthError(400, "validation_failed", "Bu kirish provayderi yoqilmagan");
              }
              const auto& google = *services.google;
              const std::string redirect_to = ctx.query.get("redirect_to").value_or("");
              if (!tulpor::auth::redirect_allowed(redirect_to, services.redirect_origins)) {
                throw AuthError(400, "validation_failed",
                                "Qaytish manzili (redirect_to) ruxsat etilmagan");
              }
              using tulpor::auth::form_encode;
              std::string location =
                  google.authorization_endpoint + "?client_id=" + form_encode(google.client_id) +
                  "&redirect_uri=" + form_encode(google.redirect_uri) +
                  "&response_type=code&scope=" + form_encode("openid email profile") +
                  "&state=" + form_encode(services.auth.oauth_state(redirect_to));
              for (const char* passed : {"access_type", "prompt"}) {
                if (auto v = ctx.query.get(passed))
                  location += std::string("&") + passed + "=" + form_encode(*v);
              }
              http::Response r;
              r.status = 302;
              r.header("Location", location).header("Cache-Control", "no-store");
              return r;
            }));

  group.get(
      "/callback", protocol([&services](http::RequestContext& ctx) -> http::Response {
        const auto back =
            services.google
                ? services.auth.oauth_return_address(ctx.query.get("state").value_or(""))
                : std::nullopt;
        if (!back) {
          throw AuthError(400, "bad_oauth_state",
                          "Kirish havolasi noto‘g‘ri yoki muddati o‘tgan: qayta urinib ko‘ring");
        }
        using tulpor::auth::form_encode;
        const std::string base = back->substr(0, back->find('#'));
        auto redirect = [&](const std::string& fragment) {
          http::Response r;
          r.status = 302;
          r.header("Location", base + "#" + fragment).header("Cache-Control", "no-store");
          return r;
        };
        auto failure = [&](const std::string& error, const std::string& description) {
          return redirect("error=" + form_encode(error) + "&error_code=" + form_encode(error) +
                          "&error_description=" + form_encode(description));
        };
        if (auto error = ctx.query.get("error"))
          return failure(*error, ctx.query.get("error_description").value_or(*error));
        const auto code = ctx.query.get("code").value_or("");
        if (code.empty())
          return failure("bad_oauth_callback",
                         "Kirish provayderi kod qaytarmadi: qayta urinib ko‘ring");
        tulpor::auth::ProviderUser user;
        try {
          user = tulpor::auth::fetch_provider_user(*services.google, code);
        } catch (const std::exception& e) {
          std::cerr << "tulpor-server: Google sign-in failed: " << e.what() << std::endl;
          return failure("server_error", "Google orqali kirib bo‘lmadi: qayta urinib ko‘ring");
        }
        if (!user.email_verified)
          return failure("provider_email_needs_verification",
                         "Google hisobidagi email tasdiqlanmagan");
        const auto s = services.auth.provider_session(user.email, user.name);
        return redirect("access_token=" + form_encode(s["access_token"].get<std::string>()) +
                        "&expires_at=" + std::to_string(s["expires_at"].get<std::int64_t>()) +
                        "&expires_in=" + std::to_string(s["expires_in"].get<std::int64_t>()) +
                        "&refresh_token=" + form_encode(s["refresh_token"].get<std::string>()) +
                        "&token_type=bearer&type=signup");
      }));
}

}  // namespace tulpor::api::auth_service
