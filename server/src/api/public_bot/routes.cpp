// POST /api/v1/public-bot/magic-token/consume { token } -> { patient_id, clinic_id,
// patient_login_id }. Public: the token itself is the credential (single use, 5 minutes).
#include "api/routes.h"

#include "api/public_bot/magic_token.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::public_bot {

namespace http = tulpor::http;

std::string create_magic_token(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::string& patient_id, std::int64_t expires_at) {
  // The table stores only sha256_hex of the token, so the value returned here is the only plain
  // copy.
  const std::string token = tulpor::auth::random_token(32);
  auto s = c.prepare(
      "INSERT INTO patient_magic_tokens (id, clinic_id, patient_id, token_hash, expires_at) "
      "VALUES (?, ?, ?, ?, ?)");
  s.bind(1, tulpor::auth::new_uuid())
      .bind(2, clinic_id)
      .bind(3, patient_id)
      .bind(4, tulpor::auth::sha256_hex(token))
      .bind(5, expires_at);
  s.step();
  return token;
}

void register_routes(http::RouteGroup& api, Services& services) {
  api.post("/public-bot/magic-token/consume", [&services](http::RequestContext& ctx) {
    const auto& body = ctx.body;
    // Any value other than a non-empty string of at most 512 bytes gets the same 422, before any
    // hashing or database work.
    if (!body.is_object() || !body.contains("token") || !body["token"].is_string() ||
        body["token"].get_ref<const std::string&>().empty() ||
        body["token"].get_ref<const std::string&>().size() > 512) {
      throw http::ApiError::validation({{"token", {"Token topilmadi"}}});
    }
    // The lookup uses the token's hash, matching what create_magic_token stored.
    const std::string hash = tulpor::auth::sha256_hex(body["token"].get<std::string>());
    const std::int64_t now = services.auth.now();
    // One write transaction covers the lookup, the consumed stamp and the new login, so a throw at
    // any step stores none of them.
    auto result = services.db.write([&](tulpor::db::Connection& c) {
      tulpor::db::Transaction tx(c);
      auto s = c.prepare(
          "SELECT id, clinic_id, patient_id, expires_at, CASE WHEN consumed_at IS NOT NULL THEN 1 "
          "ELSE 0 END "
          "FROM patient_magic_tokens WHERE token_hash = ?");
      s.bind(1, hash);
      if (!s.step())
        throw http::ApiError(401, "INVALID_TOKEN", "Token noto'g'ri");
      // The checks run in order: unknown token, already used, expired. Each gives 401
      // INVALID_TOKEN with its own message.
      if (s.column_int(4) != 0)
        throw http::ApiError(401, "INVALID_TOKEN", "Token allaqachon ishlatilgan");
      // Expiry is inclusive: with expires_at 1000, a token is refused when now is 1000 and
      // accepted when now is 999.
      if (now >= s.column_int(3))
        throw http::ApiError(401, "INVALID_TOKEN", "Token muddati tugagan");
      const std::string token_id = s.column_text(0);
      nlohmann::json out = {{"patient_id", s.column_text(2)},
                            {"clinic_id", s.column_text(1)},
                            {"patient_login_id", tulpor::auth::new_uuid()}};
      // The row was just read as unconsumed in this transaction; the extra condition keeps an
      // existing stamp from being overwritten.
      auto used = c.prepare(
          "UPDATE patient_magic_tokens SET consumed_at = ? WHERE id = ? AND consumed_at IS NULL");
      used.bind(1, tulpor::auth::iso_now()).bind(2, token_id);
      used.step();
      // Each consume creates a patient_logins row with a fresh id, linked to the token, and
      // returns that id as patient_login_id.
      auto login = c.prepare(
          "INSERT INTO patient_logins (id, clinic_id, patient_id, magic_token_id) "
          "VALUES (?, ?, ?, ?)");
      login.bind(1, out["patient_login_id"].get<std::string>())
          .bind(2, out["clinic_id"].get<std::string>())
          .bind(3, out["patient_id"].get<std::string>())
          .bind(4, token_id);
      login.step();
      tx.commit();
      return out;
    });
    return http::Response::json(result);
  });
}

}  // namespace tulpor::api::public_bot
