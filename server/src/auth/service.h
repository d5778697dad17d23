#pragma once
// The sign-in service: accounts, sessions, access and refresh tokens. Its answers are in the shape
// of the hosted sign-in service that the interface's JavaScript client speaks to (see
// docs/auth.md); the HTTP side is in api/auth_service.

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "auth/jwt.h"
#include "auth/oauth.h"
#include "auth/permissions.h"
#include "auth/throttle.h"

namespace tulpor::db {
class Database;
class Connection;
}  // namespace tulpor::db

namespace tulpor::auth {

inline constexpr std::int64_t kDefaultAccessTokenSeconds = 3600;
inline constexpr std::size_t kMinPasswordLength = 8;

struct AuthSettings {
  std::int64_t access_token_seconds = kDefaultAccessTokenSeconds;
  bool signup_enabled = false;
  // A refresh token presented again within this many seconds of its rotation gets the successor
  // issued then (a retry after a lost answer, a second tab); later, reuse ends the session.
  std::int64_t refresh_reuse_seconds = 10;
  ThrottleLimits throttle;
};

// An error of the sign-in protocol: { "code": status, "error_code", "msg" }.
class AuthError : public std::exception {
 public:
  AuthError(unsigned status, std::string error_code, std::string message)
      : status_(status), error_code_(std::move(error_code)), message_(std::move(message)) {}
  unsigned status() const { return status_; }
  const std::string& error_code() const { return error_code_; }
  const char* what() const noexcept override { return message_.c_str(); }
  nlohmann::json to_json() const {
    return {{"code", status_}, {"error_code", error_code_}, {"msg", message_}};
  }

  static AuthError invalid_credentials();
  static AuthError refresh_token_not_found();
  static AuthError refresh_token_already_used();
  static AuthError bad_jwt(bool expired);
  // True for bad_jwt(true): the token was sound but its lifetime is over.
  bool is_expired_token() const { return expired_token_; }
  static AuthError session_not_found();
  static AuthError no_authorization();
  // 429: wait `seconds` (sent in Retry-After too).
  static AuthError too_many_attempts(std::int64_t seconds);
  // For a 429: the seconds to wait.
  std::int64_t retry_after() const { return retry_after_; }

 private:
  unsigned status_;
  std::string error_code_;
  std::string message_;
  bool expired_token_ = false;
  std::int64_t retry_after_ = 0;
};

// The caller's membership as the store holds it at this request, so a role change, a
// deactivation or an edit of the permission maps counts at once, not when the token is renewed.
struct MemberState {
  std::string clinic_id;
  std::string role;  // the base role now, whatever the token says
  bool active = true;
  std::optional<nlohmann::json> custom_role_permissions;  // the custom role's map, if any
  std::optional<nlohmann::json> permissions_override;     // the per-user map, if any
};

// The member's effective permissions: the role's defaults, the custom role's map, the overrides.
PermissionMap member_permissions(const MemberState& member);

// Who is calling, once the access token and its session have been checked.
struct Caller {
  AccessClaims claims;
  // The membership of the token's clinic; none for a token without a clinic. A token without a
  // clinic still gets `member` when the user's membership is deactivated (active false), so the
  // clinic routes can refuse it.
  std::optional<MemberState> member;
};

enum class LogoutScope { Global, Local, Others };

class AuthService {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds

  AuthService(tulpor::db::Database& db, std::string signing_key, AuthSettings settings,
              Clock clock = {});

  const AuthSettings& settings() const { return settings_; }
  std::int64_t now() const { return clock_(); }

  // The checks of a password sign-in and of a sign-up that need no hashing; throw AuthError.
  static void check_password_grant(std::string_view email, std::string_view password);
  void check_signup(std::string_view email, std::string_view password) const;

  // POST /token?grant_type=password, /token?grant_type=refresh_token, /signup: a session. The
  // password ones hash (slow): call them on the password pool.
  nlohmann::json password_grant(std::string_view email, std::string_view password);
  nlohmann::json refresh_grant(std::string_view refresh_token);
  nlohmann::json signup(std::string_view email, std::string_view password,
                        std::string_view full_name);

  // Verifies an access token and that its session is still live, and reads the membership.
  // Throws AuthError (bad_jwt, session_not_found; the latter also when the token names a clinic
  // the user no longer belongs to). A deactivated member is not refused here (the sign-in
  // service still answers and signs them out); the clinic API refuses them.
  Caller authenticate(std::string_view access_token) const;

  // A session for someone an outside provider vouched for: the account of that e-mail, made
  // (without a password) when there is none.
  nlohmann::json provider_session(std::string_view email, std::string_view full_name);

  // The signed `state` of an outside sign-in (10 minutes), tied to the browser's cookie nonce.
  std::string oauth_state(std::string_view redirect_to, std::string_view browser_nonce) const;
  // What a state holds; nullopt when forged or expired.
  std::optional<StateContent> oauth_state_content(std::string_view state) const;

  nlohmann::json user(const AccessClaims& claims) const;
  void logout(const AccessClaims& claims, LogoutScope scope);

  // Password attempts by account and client address.
  SignInThrottle& throttle() { return throttle_; }

 private:
  // A session answer with a new access token; `refresh_token` empty: a new random one is stored.
  nlohmann::json issue_session(tulpor::db::Connection& c, const std::string& user_id,
                               const std::string& session_id,
                               const std::string& refresh_token = {});
  // The refresh token that rotating `refresh_token` issues.
  std::string successor_of(std::string_view refresh_token) const;
  // The first not yet retired token in the chain of successors of `token`, if the chain is in
  // the session.
  std::optional<std::string> live_successor(tulpor::db::Connection& c,
                                            const std::string& session_id, std::string token) const;

  tulpor::db::Database& db_;
  std::string key_;
  AuthSettings settings_;
  Clock clock_;
  SignInThrottle throttle_;
};

// Account helpers that run inside the caller's transaction.
std::string normalize_email(std::string_view email);
bool plausible_email(std::string_view email);
// Creates a confirmed account; nullopt when the e-mail is taken.
std::optional<std::string> create_user(tulpor::db::Connection& c, std::string_view email,
                                       const std::string& password_hash,
                                       std::string_view full_name = {});
// The user object of the sign-in protocol.
nlohmann::json user_json(tulpor::db::Connection& c, const std::string& user_id);

struct Membership {
  std::string clinic_id;
  std::string role;
};
std::optional<Membership> membership_of(tulpor::db::Connection& c, const std::string& user_id);

// Current time as ISO-8601 UTC text with milliseconds.
std::string iso_now();
// The same for a given moment.
std::string iso_time(std::chrono::system_clock::time_point moment);

}  // namespace tulpor::auth
