/*
 * Handles email-and-password sign-in, sign-up, provider sign-in, refresh-token rotation,
 * access-token checks and logout over the users, auth_sessions, refresh_tokens and clinic_members
 * tables. Every sign-in path creates an auth_sessions row, stamps last_sign_in_at and passes the
 * session to issue_session, which stores a refresh-token hash when none is given and signs an
 * access token carrying the clinic and role from user_json. refresh_grant marks the presented
 * token used and issues a successor derived by HMAC from it. A repeat inside the reuse interval is
 * answered with that same successor, while a later repeat revokes the session. authenticate
 * verifies the signed token, then checks the session and membership in one read.
 */
#include "auth/service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "auth/crypto.h"
#include "auth/oauth.h"
#include "db/database.h"
#include "http/blanks.h"

namespace tulpor::auth {

// Bad credentials and refresh-token failures are 400, token and session failures 403, and a
// missing authorization 401.
AuthError AuthError::invalid_credentials() {
  return {400, "invalid_credentials", "Email yoki parol noto‘g‘ri"};
}
AuthError AuthError::refresh_token_not_found() {
  return {400, "refresh_token_not_found", "Sessiya topilmadi: qayta kiring"};
}
AuthError AuthError::refresh_token_already_used() {
  return {400, "refresh_token_already_used", "Sessiya kaliti allaqachon ishlatilgan: qayta kiring"};
}
// expired_token_ lets callers tell an expired token from a malformed one, although both are 403
// bad_jwt.
AuthError AuthError::bad_jwt(bool expired) {
  AuthError e(
      403, "bad_jwt",
      expired ? "Sessiya muddati tugagan, qayta kiring" : "Kirish tokeni noto‘g‘ri, qayta kiring");
  e.expired_token_ = expired;
  return e;
}
AuthError AuthError::session_not_found() {
  return {403, "session_not_found", "Sessiya tugagan, qayta kiring"};
}
AuthError AuthError::no_authorization() {
  return {401, "no_authorization", "Tizimga kirish talab qilinadi"};
}

// retry_after_ carries the wait in seconds alongside the 429.
AuthError AuthError::too_many_attempts(std::int64_t seconds) {
  AuthError e(429, "over_request_rate_limit", too_many_attempts_message(seconds));
  e.retry_after_ = seconds;
  return e;
}

std::string iso_now() {
  return iso_time(std::chrono::system_clock::now());
}

// Whole seconds come from to_time_t and milliseconds from the remainder, printed in UTC: a point
// 250 ms past a second ends in .250Z. The fixed width makes these strings sort like the times they
// hold, which the used_at comparison in refresh_grant depends on.
std::string iso_time(std::chrono::system_clock::time_point now) {
  const auto secs = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms.count()));
  return buf;
}

// Only ASCII A to Z are lowercased after trimming; other bytes, UTF-8 letters included, stay as
// they are.
std::string normalize_email(std::string_view email) {
  std::string out(http::trim_blanks(email));
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  });
  return out;
}

// This is only a rough shape check: 3 to 254 bytes, exactly one @ with text on both sides, and no
// control character, space, DEL, angle bracket, double quote or backslash. For example a@b passes,
// while @b, a@ and a@b@c fail.
bool plausible_email(std::string_view email) {
  const auto at = email.find('@');
  if (email.size() < 3 || email.size() > 254 || at == 0 || at == std::string_view::npos ||
      at + 1 >= email.size() || email.find('@', at + 1) != std::string_view::npos)
    return false;
  return std::none_of(email.begin(), email.end(), [](unsigned char ch) {
    return ch <= ' ' || ch == 0x7f || ch == '<' || ch == '>' || ch == '"' || ch == '\\';
  });
}

// Returns nullopt when the email is taken. The check and the insert use the caller's connection,
// so they run inside its transaction.
std::optional<std::string> create_user(tulpor::db::Connection& c, std::string_view email,
                                       const std::string& password_hash,
                                       std::string_view full_name) {
  {
    auto exists = c.prepare("SELECT 1 FROM users WHERE email = ?");
    exists.bind(1, email);
    if (exists.step())
      return std::nullopt;
  }
  const std::string id = new_uuid();
  const std::string now = iso_now();
  auto insert = c.prepare(
      "INSERT INTO users (id, email, password_hash, full_name, email_confirmed_at, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
  // email_confirmed_at is set at creation, so a new account counts as confirmed. Parameter 3 is
  // bound below as the hash or as NULL, and password_grant treats NULL as having no password.
  insert.bind(1, id).bind(2, email).bind(4, full_name).bind(5, now).bind(6, now).bind(7, now);
  if (password_hash.empty())
    insert.bind_null(3);
  else
    insert.bind(3, password_hash);
  insert.step();
  return id;
}

std::optional<Membership> membership_of(tulpor::db::Connection& c, const std::string& user_id) {
  // Only an active membership counts; when several active rows match, the first row the query
  // returns is used.
  auto s = c.prepare("SELECT clinic_id, role FROM clinic_members WHERE user_id = ? AND active = 1");
  s.bind(1, user_id);
  if (!s.step())
    return std::nullopt;
  return Membership{s.column_text(0), s.column_text(1)};
}

// Fixed fields: provider is always email, phone is empty, identities is empty and is_anonymous is
// false, and NULL timestamps become JSON null. Throws 404 when no user row exists.
nlohmann::json user_json(tulpor::db::Connection& c, const std::string& user_id) {
  auto s = c.prepare(
      "SELECT id, email, full_name, email_confirmed_at, last_sign_in_at, created_at, updated_at "
      "FROM users WHERE id = ?");
  s.bind(1, user_id);
  if (!s.step())
    throw AuthError(404, "user_not_found", "Foydalanuvchi topilmadi");
  auto text_or_null = [&](int i) -> nlohmann::json {
    return s.column_is_null(i) ? nlohmann::json(nullptr) : nlohmann::json(s.column_text(i));
  };
  nlohmann::json app = {{"provider", "email"}, {"providers", {"email"}}};
  nlohmann::json meta = nlohmann::json::object();
  if (!s.column_text(2).empty())
    meta["full_name"] = s.column_text(2);
  nlohmann::json user = {
      {"id", s.column_text(0)},
      {"aud", kAudience},
      {"role", "authenticated"},
      {"email", s.column_text(1)},
      {"email_confirmed_at", text_or_null(3)},
      {"confirmed_at", text_or_null(3)},
      {"phone", ""},
      {"last_sign_in_at", text_or_null(4)},
      {"app_metadata", app},
      {"user_metadata", meta},
      {"identities", nlohmann::json::array()},
      {"created_at", s.column_text(5)},
      {"updated_at", s.column_text(6)},
      {"is_anonymous", false},
  };
  // clinic_id and role are added only with an active membership, and issue_session copies them
  // from here into the token.
  if (auto m = membership_of(c, user_id)) {
    user["app_metadata"]["clinic_id"] = m->clinic_id;
    user["app_metadata"]["role"] = m->role;
  }
  return user;
}

AuthService::AuthService(tulpor::db::Database& db, std::string signing_key, AuthSettings settings,
                         Clock clock)
    : db_(db),
      key_(std::move(signing_key)),
      settings_(settings),
      clock_(std::move(clock)),
      throttle_(settings.throttle) {
  // Without a supplied clock, now() is Unix time in whole seconds from the system clock.
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
}

nlohmann::json AuthService::issue_session(tulpor::db::Connection& c, const std::string& user_id,
                                          const std::string& session_id,
                                          const std::string& refresh_token) {
  std::string refresh = refresh_token;
  // An empty refresh_token means a new session: a random token is made and only its SHA-256 hash
  // is stored. A token that is passed in is returned as given and nothing is stored.
  if (refresh.empty()) {
    refresh = random_token(32);
    auto insert = c.prepare("INSERT INTO refresh_tokens (session_id, token_hash) VALUES (?, ?)");
    insert.bind(1, session_id).bind(2, sha256_hex(refresh));
    insert.step();
  }

  // The user is read inside the caller's transaction, so the token's clinic and role include the
  // writes just made.
  nlohmann::json user = user_json(c, user_id);
  AccessClaims claims;
  claims.user_id = user_id;
  claims.email = user["email"];
  claims.session_id = session_id;
  if (user["app_metadata"].contains("clinic_id")) {
    claims.clinic_id = user["app_metadata"]["clinic_id"];
    claims.role = user["app_metadata"]["role"];
  }
  claims.issued_at = now();
  // For example, issued at 1000 with access_token_seconds 3600 gives expires_at 4600 and
  // expires_in 3600.
  claims.expires_at = claims.issued_at + settings_.access_token_seconds;
  return {
      {"access_token", sign_access_token(claims, key_)},
      {"token_type", "bearer"},
      {"expires_in", settings_.access_token_seconds},
      {"expires_at", claims.expires_at},
      {"refresh_token", refresh},
      {"user", std::move(user)},
  };
}

std::string AuthService::successor_of(std::string_view refresh_token) const {
  // An HMAC under the signing key: the same token always gives the same successor, and the
  // successor cannot be computed without the key.
  return base64url_encode(hmac_sha256(key_, "refresh-successor." + std::string(refresh_token)));
}

void AuthService::check_password_grant(std::string_view email, std::string_view password) {
  // Only checks that the trimmed email and the password are not empty; any real checking happens
  // against the stored hash.
  if (normalize_email(email).empty() || password.empty())
    throw AuthError(400, "validation_failed", "Email kiritilmagan");
}

nlohmann::json AuthService::password_grant(std::string_view email_in, std::string_view password) {
  check_password_grant(email_in, password);
  const std::string email = normalize_email(email_in);
  auto found = db_.read(
      [&](tulpor::db::Connection& c) -> std::optional<std::pair<std::string, std::string>> {
        auto s = c.prepare("SELECT id, password_hash FROM users WHERE email = ?");
        s.bind(1, email);
        // A missing user and a user whose password_hash is NULL are both treated as not found.
        if (!s.step() || s.column_is_null(1))
          return std::nullopt;
        return std::make_pair(s.column_text(0), s.column_text(1));
      });
  // The slow hash runs outside the writer lock.
  if (!found) {
    verify_password_dummy(password);
    // An unknown email and a wrong password end in the same invalid_credentials error.
    throw AuthError::invalid_credentials();
  }
  if (!verify_password(found->second, password))
    throw AuthError::invalid_credentials();

  // The user id found in the earlier read is used here without reading it again.
  return db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const std::string session_id = new_uuid();
    auto s = c.prepare("INSERT INTO auth_sessions (id, user_id) VALUES (?, ?)");
    s.bind(1, session_id).bind(2, found->first);
    s.step();
    auto u = c.prepare("UPDATE users SET last_sign_in_at = ? WHERE id = ?");
    u.bind(1, iso_now()).bind(2, found->first);
    u.step();
    auto session = issue_session(c, found->first, session_id);
    tx.commit();
    return session;
  });
}

nlohmann::json AuthService::refresh_grant(std::string_view refresh_token) {
  if (refresh_token.empty())
    throw AuthError::refresh_token_not_found();
  const std::string hash = sha256_hex(refresh_token);
  // Retired before this moment: outside the reuse interval.
  const std::string reuse_since =
      iso_time(std::chrono::system_clock::now() -
               std::chrono::seconds(std::max<std::int64_t>(settings_.refresh_reuse_seconds, 0)));
  // Set inside the write and thrown only after it returns, so the revocation commits before the
  // error leaves.
  bool reused = false;
  auto session = db_.write([&](tulpor::db::Connection& c) -> nlohmann::json {
    tulpor::db::Transaction tx(c);
    auto s = c.prepare(
        "SELECT r.id, r.used_at, s.id, s.user_id, CASE WHEN s.revoked_at IS NOT NULL THEN 1 ELSE 0 "
        "END "
        "FROM refresh_tokens r JOIN auth_sessions s ON s.id = r.session_id "
        "WHERE r.token_hash = ?");
    s.bind(1, hash);
    // An unknown hash and a revoked session both answer refresh_token_not_found.
    if (!s.step() || s.column_int(4) != 0)
      throw AuthError::refresh_token_not_found();
    const std::int64_t token_id = s.column_int(0);
    const std::string session_id = s.column_text(2);
    const std::string user_id = s.column_text(3);
    if (!s.column_is_null(1)) {
      // A retired token again. Shortly after its rotation it is a retry whose answer was lost, or
      // a second tab of the same browser: the answer is the successor already issued (or the
      // newest one after it), with a new access token.
      if (s.column_text(1) > reuse_since) {
        // When no unused successor is found, because the chain breaks or runs past 8 steps, the
        // reuse falls through to revocation below.
        if (auto live = live_successor(c, session_id, std::string(refresh_token))) {
          auto out = issue_session(c, user_id, session_id, *live);
          tx.commit();
          return out;
        }
      }
      // Later, someone holds a copy: end the whole session.
      auto revoke = c.prepare(
          "UPDATE auth_sessions SET revoked_at = ?, revoked_reason = 'refresh_token_reused' "
          "WHERE id = ?");
      revoke.bind(1, iso_now()).bind(2, session_id);
      revoke.step();
      tx.commit();
      reused = true;
      return nullptr;
    }
    // Marks the presented token used and the session refreshed, then stores only the hash of the
    // successor.
    auto used = c.prepare("UPDATE refresh_tokens SET used_at = ? WHERE id = ?");
    used.bind(1, iso_now()).bind(2, token_id);
    used.step();
    auto touched = c.prepare("UPDATE auth_sessions SET refreshed_at = ? WHERE id = ?");
    touched.bind(1, iso_now()).bind(2, session_id);
    touched.step();
    // The successor is derived from the token it replaces, so a retry can be given the same one
    // again although only hashes are stored.
    const std::string next = successor_of(refresh_token);
    auto insert = c.prepare("INSERT INTO refresh_tokens (session_id, token_hash) VALUES (?, ?)");
    insert.bind(1, session_id).bind(2, sha256_hex(next));
    insert.step();
    // The successor is passed in, so issue_session stores no further token.
    auto out = issue_session(c, user_id, session_id, next);
    tx.commit();
    return out;
  });
  if (reused)
    throw AuthError::refresh_token_already_used();
  return session;
}

// Follows the chain from the presented token. Each step derives the next successor and looks up
// its hash in this session, returning the first unused one; a missing one ends the search.
// Example: with A→B→C where B is used and C is not, a call with A finds B used, then C unused, and
// returns C.
std::optional<std::string> AuthService::live_successor(tulpor::db::Connection& c,
                                                       const std::string& session_id,
                                                       std::string token) const {
  // A few steps at most: each one is a rotation within the reuse interval.
  for (int step = 0; step < 8; ++step) {
    token = successor_of(token);
    auto s = c.prepare(
        "SELECT CASE WHEN used_at IS NOT NULL THEN 1 ELSE 0 END FROM refresh_tokens WHERE "
        "token_hash = ? AND "
        "session_id = ?");
    s.bind(1, sha256_hex(token)).bind(2, session_id);
    if (!s.step())
      return std::nullopt;
    if (s.column_int(0) == 0)
      return token;
  }
  return std::nullopt;
}

void AuthService::check_signup(std::string_view email, std::string_view password) const {
  // The checks run in this order, so a disabled sign-up wins over a bad email, and a bad email
  // wins over a short password.
  if (!settings_.signup_enabled)
    throw AuthError(422, "signup_disabled", "Bu serverda ro‘yxatdan o‘tish yoqilmagan");
  if (!plausible_email(normalize_email(email)))
    throw AuthError(400, "validation_failed", "Email manzili noto‘g‘ri");
  if (password.size() < kMinPasswordLength) {
    throw AuthError(
        422, "weak_password",
        "Parol kamida " + std::to_string(kMinPasswordLength) + " belgidan iborat bo‘lishi kerak");
  }
}

nlohmann::json AuthService::signup(std::string_view email_in, std::string_view password,
                                   std::string_view full_name) {
  check_signup(email_in, password);
  const std::string email = normalize_email(email_in);
  // The password is hashed before db_.write, so the write callback does no hashing.
  const std::string hash = hash_password(password);
  return db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto id = create_user(c, email, hash, full_name);
    // Throwing here leaves the transaction uncommitted, so no session row is written.
    if (!id)
      throw AuthError(422, "user_already_exists",
                      "Bu email bilan foydalanuvchi allaqachon ro‘yxatdan o‘tgan");
    const std::string session_id = new_uuid();
    auto s = c.prepare("INSERT INTO auth_sessions (id, user_id) VALUES (?, ?)");
    s.bind(1, session_id).bind(2, *id);
    s.step();
    auto u = c.prepare("UPDATE users SET last_sign_in_at = ? WHERE id = ?");
    u.bind(1, iso_now()).bind(2, *id);
    u.step();
    auto session = issue_session(c, *id, session_id);
    tx.commit();
    return session;
  });
}

// Signs in the user with this email, creating one without a password when none exists. Neither
// signup_enabled nor any password check applies on this path.
nlohmann::json AuthService::provider_session(std::string_view email_in,
                                             std::string_view full_name) {
  const std::string email = normalize_email(email_in);
  if (!plausible_email(email))
    throw AuthError(400, "validation_failed", "Email manzili noto‘g‘ri");
  return db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    std::string user_id;
    {
      auto s = c.prepare("SELECT id FROM users WHERE email = ?");
      s.bind(1, email);
      if (s.step())
        user_id = s.column_text(0);
    }
    if (user_id.empty())
      user_id = *create_user(c, email, std::string(), full_name);
    const std::string session_id = new_uuid();
    auto s = c.prepare("INSERT INTO auth_sessions (id, user_id) VALUES (?, ?)");
    s.bind(1, session_id).bind(2, user_id);
    s.step();
    auto u = c.prepare("UPDATE users SET last_sign_in_at = ? WHERE id = ?");
    u.bind(1, iso_now()).bind(2, user_id);
    u.step();
    auto session = issue_session(c, user_id, session_id);
    tx.commit();
    return session;
  });
}

std::string AuthService::oauth_state(std::string_view redirect_to,
                                     std::string_view browser_nonce) const {
  // The state expires 600 seconds after now().
  return make_state(key_, redirect_to, now() + 600, browser_nonce);
}

std::optional<StateContent> AuthService::oauth_state_content(std::string_view state) const {
  return read_state(key_, state, now());
}

namespace {

// A stored permission map: an object, else nothing (a broken or non-object value adds nothing).
std::optional<nlohmann::json> permission_map_column(const tulpor::db::Statement& s, int col) {
  if (s.column_is_null(col))
    return std::nullopt;
  // Parsing runs with exceptions off, so broken text gives a discarded value, which fails
  // is_object just as any non-object does.
  auto map = nlohmann::json::parse(s.column_text(col), nullptr, false);
  if (!map.is_object())
    return std::nullopt;
  return map;
}

}  // namespace

// The custom role map is applied before the per-user overrides, and an absent map is passed as
// null.
PermissionMap member_permissions(const MemberState& member) {
  return effective_permissions(
      member.role, member.custom_role_permissions ? &*member.custom_role_permissions : nullptr,
      member.permissions_override ? &*member.permissions_override : nullptr);
}

Caller AuthService::authenticate(std::string_view access_token) const {
  // Signature and expiry are checked first; only an expired token sets the expired flag in the
  // 403.
  auto verified = verify_access_token(access_token, key_, now());
  if (!verified.claims)
    throw AuthError::bad_jwt(verified.problem == TokenProblem::Expired);
  Caller caller{std::move(*verified.claims), std::nullopt};
  // One read per request: the session and the membership as they are now.
  const bool live = db_.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(
        "SELECT m.clinic_id, m.role, m.active, m.permissions_override, r.permissions "
        "FROM auth_sessions s "
        "LEFT JOIN clinic_members m ON m.user_id = s.user_id "
        "LEFT JOIN custom_roles r ON r.id = m.custom_role_id AND r.clinic_id = m.clinic_id "
        "WHERE s.id = ? AND s.user_id = ? AND s.revoked_at IS NULL");
    s.bind(1, caller.claims.session_id).bind(2, caller.claims.user_id);
    // No row means the session is unknown, revoked, or belongs to another user.
    if (!s.step())
      return false;
    // The LEFT JOIN leaves clinic_id NULL when the user has no membership row.
    const bool member = !s.column_is_null(0);
    const bool active = member && s.column_int(2) == 1;
    // Cases: a token with clinic X and a row for X sets member (active may be false); a token with
    // a clinic but no row, or a row for another clinic, is not live; no clinic with no row or an
    // active row is live without member; no clinic with an inactive row sets member.
    if (caller.claims.clinic_id) {
      // The token's clinic must still be the user's clinic.
      if (!member || s.column_text(0) != *caller.claims.clinic_id)
        return false;
    } else if (!member || active) {
      // No clinic in the token: the wizard, or a member whose token predates the clinic.
      return true;
    }
    caller.member = MemberState{s.column_text(0), s.column_text(1), active,
                                permission_map_column(s, 4), permission_map_column(s, 3)};
    return true;
  });
  if (!live)
    throw AuthError::session_not_found();
  return caller;
}

nlohmann::json AuthService::user(const AccessClaims& claims) const {
  // Reads the user fresh from the store rather than from the claims, so a deleted user throws 404
  // user_not_found.
  return db_.read([&](tulpor::db::Connection& c) { return user_json(c, claims.user_id); });
}

void AuthService::logout(const AccessClaims& claims, LogoutScope scope) {
  db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const char* sql = nullptr;
    switch (scope) {
      case LogoutScope::Local:
        // Local revokes only this session, Global every live session of the user, and Others all
        // but this one. Rows already revoked keep their first time and reason.
        sql =
            "UPDATE auth_sessions SET revoked_at = ?1, revoked_reason = 'logout' "
            "WHERE id = ?2 AND user_id = ?3 AND revoked_at IS NULL";
        break;
      case LogoutScope::Global:
        sql =
            "UPDATE auth_sessions SET revoked_at = ?1, revoked_reason = 'logout' "
            "WHERE user_id = ?2 AND revoked_at IS NULL";
        break;
      case LogoutScope::Others:
        sql =
            "UPDATE auth_sessions SET revoked_at = ?1, revoked_reason = 'logout' "
            "WHERE id <> ?2 AND user_id = ?3 AND revoked_at IS NULL";
        break;
    }
    auto s = c.prepare(sql);
    // Every parameter a text names is bound, and only those: PostgreSQL types each of them.
    s.bind(1, iso_now());
    // Global's text names only ?1 and ?2, so the user id goes into slot 2 there.
    if (scope == LogoutScope::Global)
      s.bind(2, claims.user_id);
    else
      s.bind(2, claims.session_id).bind(3, claims.user_id);
    s.step();
    tx.commit();
  });
}

}  // namespace tulpor::auth
