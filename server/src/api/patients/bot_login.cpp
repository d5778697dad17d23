// The patient's login to the clinic's chat bot: one per patient, the user name unique over every
// clinic (case-insensitive), the password kept only as its argon2id hash and never answered.
#include <chrono>

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "audit/audit.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "http/router.h"

namespace tulpor::api::patients {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Password bounds in bytes of the text as sent; the password is not trimmed.
constexpr std::size_t kMinPassword = 8;
constexpr std::size_t kMaxPassword = 128;

// Only ASCII letters, digits, underscore, dot and hyphen, 3 to 60 bytes; so "ali.k" passes while
// "ali k" or a Cyrillic name fails.
bool valid_username(std::string_view name) {
  if (name.size() < 3 || name.size() > 60)
    return false;
  for (const char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '.' || ch == '-';
    if (!ok)
      return false;
  }
  return true;
}

// Lowercases ASCII letters only, which is enough since valid_username admits no other letters; the
// result is the username_key that makes names unique without regard to case.
std::string lower(std::string text) {
  for (auto& ch : text)
    if (ch >= 'A' && ch <= 'Z')
      ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// Returns an empty string on any fault; done() then refuses the body before the empty text could
// be hashed.
std::string password_of(BodyFields& body) {
  const auto pw = body.value("password", true);
  if (!pw)
    return {};
  // A number or other non-string is refused with the same length message.
  if (!pw->is_string() || pw->get<std::string>().size() < kMinPassword ||
      pw->get<std::string>().size() > kMaxPassword) {
    body.fail("password", "Parol 8-128 belgidan iborat bo'lsin");
    return {};
  }
  return pw->get<std::string>();
}

// Looks only inside the caller's clinic, so another clinic's patient answers 404 like an unknown
// one.
void require_patient(tulpor::db::Connection& c, const std::string& clinic, const std::string& id) {
  auto s = c.prepare("SELECT 1 FROM patients WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic).bind(2, id);
  if (!s.step())
    throw ApiError::not_found();
}

std::string now_text() {
  return iso_utc(std::chrono::system_clock::now());
}

Response get_login(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(db.read([&](tulpor::db::Connection& c) -> json {
    // An unknown patient is 404, while a known patient without a login answers JSON null.
    require_patient(c, clinic, ctx.param("id"));
    // password_hash is never selected, so it cannot reach the answer.
    auto s = c.prepare(
        "SELECT id, patient_id, username, is_active, last_login_at, created_at FROM "
        "patient_bot_accounts WHERE clinic_id = ?1 AND patient_id = ?2");
    s.bind(1, clinic).bind(2, ctx.param("id"));
    if (!s.step())
      return nullptr;
    return {{"id", s.column_text(0)},
            {"patient_id", s.column_text(1)},
            {"username", s.column_text(2)},
            {"is_active", s.column_int(3) != 0},
            {"last_login_at", s.column_is_null(4) ? json(nullptr) : json(s.column_text(4))},
            {"created_at", s.column_text(5)}};
  }));
}

Response create_login(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string patient = ctx.param("id");
  BodyFields body(ctx.body);
  const auto username = body.text("username", {.required = true, .max = 60});
  // The format check runs only when a username was read, so an absent one reports just the
  // required fault.
  if (username && !valid_username(*username))
    body.fail("username", "Faqat lotin harflari, raqamlar va _ . - ruxsat. 3-60 belgi.");
  const std::string password = password_of(body);
  // done() comes before hashing, so a refused body costs no hash.
  body.done();
  const std::string hash = tulpor::auth::hash_password(password);  // slow: before the writer
  const json made = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // The patient is checked again inside the transaction, then the one-login-per-patient rule
    // (409 LOGIN_EXISTS) before the name rule.
    require_patient(c, clinic, patient);
    auto has = c.prepare("SELECT 1 FROM patient_bot_accounts WHERE clinic_id = ?1 AND patient_id = ?2");
    has.bind(1, clinic).bind(2, patient);
    if (has.step())
      throw ApiError(409, "LOGIN_EXISTS", "Bemorda login akkaunt allaqachon bor");
    // No clinic filter: the lowercased key is compared across every clinic, so "Ali" here blocks
    // "ali" anywhere.
    auto taken = c.prepare("SELECT 1 FROM patient_bot_accounts WHERE username_key = ?1");
    taken.bind(1, lower(*username));
    if (taken.step())
      throw ApiError(409, "USERNAME_TAKEN", "Bu username band");
    const std::string id = tulpor::auth::new_uuid();
    const std::string now = now_text();
    auto s = c.prepare(
        "INSERT INTO patient_bot_accounts (id, clinic_id, patient_id, username, username_key, "
        "password_hash, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)");
    // The username is stored as typed for display and lowercased as username_key for lookups; both
    // timestamps take ?7.
    s.bind(1, id).bind(2, clinic).bind(3, patient).bind(4, *username).bind(5, lower(*username));
    s.bind(6, hash).bind(7, now);
    s.step();
    // The audit goes in the same transaction; its after holds only the username, never the
    // password or hash.
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "patient.login_created",
                              .resource_type = "patient_login",
                              .resource_id = id,
                              .patient_id = patient,
                              .summary = "Bemor uchun bot login yaratildi",
                              .before = nullptr,
                              .after = {{"username", *username}},
                              .metadata = nullptr});
    tx.commit();
    return json{{"id", id}, {"username", *username}, {"is_active", true}};
  });
  // Answers 201 with the new id; the hash is never answered.
  return Response::json(made, 201);
}

Response reset_password(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const std::string password = password_of(body);
  body.done();
  // Hashed before the writer, as in create_login, so the write transaction does not wait on it.
  const std::string hash = tulpor::auth::hash_password(password);
  const std::string id = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Only the patient's login in this clinic is updated; no match answers 404 and writes no
    // audit.
    auto s = c.prepare(
        "UPDATE patient_bot_accounts SET password_hash = ?3, updated_at = ?4 WHERE clinic_id = ?1 AND "
        "patient_id = ?2 RETURNING id");
    s.bind(1, clinic).bind(2, ctx.param("id")).bind(3, hash).bind(4, now_text());
    if (!s.step())
      throw ApiError::not_found();
    std::string login = s.column_text(0);
    // Steps to the end so the RETURNING statement has finished before the audit insert runs on the
    // connection.
    while (s.step()) {
    }
    // The audit records neither the old nor the new hash: before and after are null.
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "patient.login_password_reset",
                              .resource_type = "patient_login",
                              .resource_id = login,
                              .patient_id = ctx.param("id"),
                              .summary = "Bemor bot paroli yangilandi",
                              .before = nullptr,
                              .after = nullptr,
                              .metadata = nullptr});
    tx.commit();
    return login;
  });
  return Response::json({{"id", id}});
}

Response delete_login(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // RETURNING gives the deleted username so the audit's before can still name the login.
    auto s = c.prepare(
        "DELETE FROM patient_bot_accounts WHERE clinic_id = ?1 AND patient_id = ?2 RETURNING id, "
        "username");
    s.bind(1, clinic).bind(2, ctx.param("id"));
    if (!s.step())
      throw ApiError::not_found();
    const std::string login = s.column_text(0);
    const std::string username = s.column_text(1);
    while (s.step()) {
    }
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "patient.login_deleted",
                              .resource_type = "patient_login",
                              .resource_id = login,
                              .patient_id = ctx.param("id"),
                              .summary = "Bemor bot logini o'chirildi",
                              .before = {{"username", username}},
                              .after = nullptr,
                              .metadata = nullptr});
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

}  // namespace

// Reading needs patients.view; creating, resetting and deleting need patients.edit, each scoped to
// the caller's clinic.
void register_bot_login_routes(tulpor::http::RouteGroup& signed_in, tulpor::db::Database& db) {
  signed_in.get("/patients/:id/login",
                needs("patients.view", [&db](RequestContext& ctx) { return get_login(db, ctx); }));
  signed_in.post("/patients/:id/login", needs("patients.edit", [&db](RequestContext& ctx) {
                   return create_login(db, ctx);
                 }));
  signed_in.patch(
      "/patients/:id/login/password",
      needs("patients.edit", [&db](RequestContext& ctx) { return reset_password(db, ctx); }));
  signed_in.del("/patients/:id/login", needs("patients.edit", [&db](RequestContext& ctx) {
                  return delete_login(db, ctx);
                }));
}

}  // namespace tulpor::api::patients
