// /auth/v1: the part of the hosted sign-in service's protocol that the interface's JavaScript
// client uses. Errors here are in that protocol's shape ({ code, error_code, msg }), not in the
// clinic API's envelope, because the client turns them into its own error objects.
#include "api/routes.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "api/middleware.h"
#include "api/text_limits.h"
#include "auth/crypto.h"
#include "auth/oauth.h"
#include "auth/password_pool.h"
#include "auth/service.h"
#include "http/blanks.h"
#include "http/input_guard.h"
#include "http/message_catalog.h"
#include "sandbox/html_text.h"

namespace tulpor::api::auth_service {

namespace http = tulpor::http;
using tulpor::auth::AuthError;

namespace {

http::Response protocol_error(const AuthError& e) {
  auto r = http::Response::json(e.to_json(), e.status());
  if (e.retry_after() > 0)
    r.header("Retry-After", std::to_string(e.retry_after()));
  return r;
}

bool listed(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The client's address: the socket peer, unless the peer is a trusted proxy: then the nearest
// address in X-Forwarded-For that is not a trusted proxy itself.
std::string client_address(const http::RequestContext& ctx, const Services& services) {
  if (!listed(services.trusted_proxies, ctx.remote_address))
    return ctx.remote_address;
  std::string_view forwarded = ctx.header("X-Forwarded-For");
  while (!forwarded.empty()) {
    const auto comma = forwarded.rfind(',');
    const std::string hop = std::string(http::trim_blanks(
        comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1)));
    if (!hop.empty() && !listed(services.trusted_proxies, hop))
      return hop;
    forwarded = comma == std::string_view::npos ? std::string_view() : forwarded.substr(0, comma);
  }
  return ctx.remote_address;
}

// Runs `work` (which checks or hashes a password) on the password pool and answers when it is
// done; the request thread goes back to other requests meanwhile. The attempt is throttled by
// account and address first; an AuthError from `work` with `failure_code` counts as a failed
// attempt, a session as a successful one.
http::Response password_attempt(Services& services, const std::string& account,
                                const std::string& address, std::string failure_code,
                                std::function<nlohmann::json()> work) {
  auto& throttle = services.auth.throttle();
  if (const auto wait = throttle.admit(account, address); wait > 0)
    return protocol_error(AuthError::too_many_attempts(wait));
  auto judge = [&throttle, account, address, failure_code,
                work = std::move(work)]() -> http::Response {
    try {
      auto session = work();
      throttle.succeeded(account, address);
      return http::Response::json(session);
    } catch (const AuthError& e) {
      if (e.error_code() == failure_code)
        throttle.failed(account, address);
      else
        throttle.withdrawn(address);
      return protocol_error(e);
    } catch (...) {
      throttle.withdrawn(address);
      throw;
    }
  };
  if (!services.password_pool)
    return judge();
  return http::Response::deferred([&services, &throttle, address,
                                   judge = std::move(judge)](http::Completion complete) {
    auto shared = std::make_shared<http::Completion>(std::move(complete));
    const bool queued =
        services.password_pool->submit([shared, judge, &throttle, address](bool run) {
          if (!run) {
            throttle.withdrawn(address);
            return (*shared)(protocol_error(
                AuthError(503, "service_unavailable", "Server to‘xtamoqda: qayta urinib ko‘ring")));
          }
          http::Response answer;
          try {
            answer = judge();
          } catch (const std::exception& e) {
            std::cerr << "tulpor-server: error in a password attempt: " << e.what() << std::endl;
            answer = protocol_error(AuthError(500, "unexpected_failure",
                                              "Serverda kutilmagan xato: qayta urinib ko‘ring"));
          }
          (*shared)(std::move(answer));
        });
    if (!queued) {
      // Every slot is taken: the caller hears it at once instead of waiting behind the queue.
      throttle.withdrawn(address);
      (*shared)(protocol_error(AuthError::too_many_attempts(1)));
    }
  });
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

// The error fragment the client's implicit flow reads on return, its text in `language`.
std::string oauth_error(const std::string& error, const std::string& description,
                        const std::string& language) {
  using tulpor::auth::form_encode;
  return "error=" + form_encode(error) + "&error_code=" + form_encode(error) +
         "&error_description=" + form_encode(http::translate_message(description, language));
}

http::Response to_return_address(const std::string& redirect_to, const std::string& fragment) {
  http::Response r;
  r.status = 302;
  r.header("Location", redirect_to.substr(0, redirect_to.find('#')) + "#" + fragment);
  return r;
}

// A short page for a browser that cannot be sent back anywhere safe, in `language`.
http::Response error_page(unsigned status, const std::string& message,
                          const std::string& language) {
  using tulpor::sandbox::escape_html;
  const std::string title = escape_html(http::translate_message("Kirish amalga oshmadi", language));
  http::Response r;
  r.status = status;
  r.content_type = "text/html; charset=utf-8";
  r.body = "<!doctype html>\n<html lang=\"" + language +
           "\"><head><meta charset=\"utf-8\"><title>" + title + "</title></head>\n<body><h1>" +
           title + "</h1>\n<p>" + escape_html(http::translate_message(message, language)) +
           "</p></body></html>\n";
  r.header("Content-Security-Policy", "default-src 'none'");
  return r;
}

// The cookie with the browser's nonce, for the callback only; an empty value with age 0 removes it.
std::string state_cookie(const tulpor::auth::OAuthConfig& google, const std::string& value,
                         int max_age) {
  std::string c = std::string(tulpor::auth::kStateCookie) + "=" + value +
                  "; Path=/auth/v1/callback; Max-Age=" + std::to_string(max_age) +
                  "; HttpOnly; SameSite=Lax";
  if (google.redirect_uri.starts_with("https://"))
    c += "; Secure";
  return c;
}

// The cookie that keeps the interface's language from the start of a Google sign-in to its
// callback, whose texts (the page, the error handed back) are written in it.
constexpr const char* kLanguageCookie = "tulpor-oauth-lang";

std::string language_cookie(const tulpor::auth::OAuthConfig& google, const std::string& value,
                            int max_age) {
  std::string c = std::string(kLanguageCookie) + "=" + value +
                  "; Path=/auth/v1/callback; Max-Age=" + std::to_string(max_age) +
                  "; HttpOnly; SameSite=Lax";
  if (google.redirect_uri.starts_with("https://"))
    c += "; Secure";
  return c;
}

std::string cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto semi = header.find(';');
    std::string_view pair = header.substr(0, semi);
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    while (!pair.empty() && pair.front() == ' ')
      pair.remove_prefix(1);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name)
      return std::string(http::trim_blanks(pair.substr(eq + 1)));
  }
  return {};
}

}  // namespace

void register_routes(http::Router& router, Services& services) {
  auto& auth = services.auth;
  auto group = router.group("/auth/v1");

  group.post("/token", protocol([&auth, &services](http::RequestContext& ctx) {
               const auto grant = ctx.query.get("grant_type").value_or("");
               const auto body = body_of(ctx);
               if (grant == "password") {
                 const std::string email = text_field(body, "email");
                 const std::string password = text_field(body, "password");
                 tulpor::auth::AuthService::check_password_grant(email, password);
                 return password_attempt(
                     services, tulpor::auth::normalize_email(email), client_address(ctx, services),
                     "invalid_credentials",
                     [&auth, email, password] { return auth.password_grant(email, password); });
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

  group.post("/signup", protocol([&auth, &services](http::RequestContext& ctx) {
               const auto body = body_of(ctx);
               std::string full_name;
               if (body.contains("data") && body["data"].is_object())
                 full_name = text_field(body["data"], "full_name");
               const std::string email = text_field(body, "email");
               const std::string password = text_field(body, "password");
               auth.check_signup(email, password);
               return password_attempt(services, tulpor::auth::normalize_email(email),
                                       client_address(ctx, services), "user_already_exists",
                                       [&auth, email, password, full_name] {
                                         return auth.signup(email, password, full_name);
                                       });
             }));

  group.get("/settings", [&services](http::RequestContext&) {
    return http::Response::json({
        {"external", {{"email", true}, {"phone", false}, {"google", services.google != nullptr}}},
        {"disable_signup", !services.auth.settings().signup_enabled},
        {"mailer_autoconfirm", true},
        {"phone_autoconfirm", false},
        {"sms_provider", ""},
        {"saml_enabled", false},
    });
  });

  // Google: off unless <data-dir>/oauth-google.json configures an OpenID client.
  group.get("/authorize", [&services](http::RequestContext& ctx) -> http::Response {
    using tulpor::auth::form_encode;
    const std::string redirect_to = ctx.query.get("redirect_to").value_or("");
    const bool can_return = tulpor::auth::redirect_allowed(redirect_to, services.redirect_origins);
    const auto provider = ctx.query.get("provider").value_or("");
    // The interface names its language ("lang"); a start without one reads the browser's.
    const auto named = ctx.query.get("lang");
    const std::string language =
        http::answer_language(named ? std::string_view(*named) : ctx.header("Accept-Language"));
    if (provider != "google" || !services.google) {
      const std::string message = provider.empty() ? "Kirish provayderi ko‘rsatilmagan"
                                                   : "Bu serverda Google orqali kirish yoqilmagan";
      // Back to the page that asked, which shows the message (the client reads the error from
      // the address), rather than leaving the browser on a bare error.
      if (can_return)
        return to_return_address(redirect_to, oauth_error("provider_disabled", message, language));
      return error_page(400, message, language);
    }
    if (!can_return)
      return error_page(400, "Qaytish manzili (redirect_to) ruxsat etilmagan", language);
    const auto& google = *services.google;
    const std::string browser_nonce = tulpor::auth::random_token(24);
    std::string location =
        google.authorization_endpoint + "?client_id=" + form_encode(google.client_id) +
        "&redirect_uri=" + form_encode(google.redirect_uri) +
        "&response_type=code&scope=" + form_encode("openid email profile") +
        "&state=" + form_encode(services.auth.oauth_state(redirect_to, browser_nonce)) +
        "&nonce=" + form_encode(tulpor::auth::oidc_nonce(browser_nonce));
    for (const char* passed : {"access_type", "prompt"}) {
      if (auto v = ctx.query.get(passed))
        location += std::string("&") + passed + "=" + form_encode(*v);
    }
    http::Response r;
    r.status = 302;
    r.header("Location", location)
        .header("Set-Cookie", state_cookie(google, browser_nonce, 600))
        .header("Set-Cookie", language_cookie(google, language, 600));
    return r;
  });

  group.get("/callback", [&services](http::RequestContext& ctx) -> http::Response {
    // The language the sign-in started in (its cookie, one of the offered codes), else the
    // browser's.
    const std::string started_in = cookie_value(ctx.header("Cookie"), kLanguageCookie);
    const std::string language = http::answer_language(
        started_in.empty() ? ctx.header("Accept-Language") : std::string_view(started_in));
    const auto state = services.google
                           ? services.auth.oauth_state_content(ctx.query.get("state").value_or(""))
                           : std::nullopt;
    if (!state)
      return error_page(400, "Kirish havolasi noto‘g‘ri yoki muddati o‘tgan: qayta urinib ko‘ring",
                        language);
    const auto& google = *services.google;
    // The sign-in must end in the browser that started it (its cookie), so a link with somebody
    // else's code and state cannot sign this browser in to their account.
    const std::string browser_nonce =
        cookie_value(ctx.header("Cookie"), tulpor::auth::kStateCookie);
    if (browser_nonce.empty() ||
        !tulpor::auth::equal_constant_time(tulpor::auth::browser_binding(browser_nonce),
                                           state->browser_binding)) {
      return error_page(400,
                        "Kirish boshqa brauzerda boshlangan yoki muddati o‘tgan: Google bilan "
                        "kirishni shu brauzerda qaytadan boshlang",
                        language);
    }
    auto back = [&](const std::string& fragment) {
      auto r = to_return_address(state->redirect_to, fragment);
      r.header("Set-Cookie", state_cookie(google, "", 0))
          .header("Set-Cookie", language_cookie(google, "", 0));
      return r;
    };
    // The provider's own description is in its language, not the reader's: ours replaces it.
    if (auto error = ctx.query.get("error"))
      return back(oauth_error(*error,
                              *error == "access_denied"
                                  ? "Google orqali kirish bekor qilindi"
                                  : "Google orqali kirib bo‘lmadi: qayta urinib ko‘ring",
                              language));
    const auto code = ctx.query.get("code").value_or("");
    if (code.empty())
      return back(oauth_error("bad_oauth_callback",
                              "Kirish provayderi kod qaytarmadi: qayta urinib ko‘ring", language));
    tulpor::auth::ProviderUser user;
    try {
      if (!services.google_keys)
        throw std::runtime_error("no key cache for the provider");
      user = tulpor::auth::fetch_provider_user(google, *services.google_keys, code,
                                               tulpor::auth::oidc_nonce(browser_nonce),
                                               services.auth.now());
    } catch (const std::exception& e) {
      std::cerr << "tulpor-server: Google sign-in failed: " << e.what() << std::endl;
      return back(oauth_error("server_error", "Google orqali kirib bo‘lmadi: qayta urinib ko‘ring",
                              language));
    }
    if (!user.email_verified)
      return back(oauth_error("provider_email_needs_verification",
                              "Google hisobidagi email tasdiqlanmagan", language));
    try {
      const auto s = services.auth.provider_session(user.email, user.name);
      using tulpor::auth::form_encode;
      return back("access_token=" + form_encode(s["access_token"].get<std::string>()) +
                  "&expires_at=" + std::to_string(s["expires_at"].get<std::int64_t>()) +
                  "&expires_in=" + std::to_string(s["expires_in"].get<std::int64_t>()) +
                  "&refresh_token=" + form_encode(s["refresh_token"].get<std::string>()) +
                  "&token_type=bearer&type=signup");
    } catch (const AuthError& e) {
      return back(oauth_error(e.error_code(), e.what(), language));
    }
  });
}

}  // namespace tulpor::api::auth_service
