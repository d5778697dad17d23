// The clinic's shift operators: GET /shift-operators (includeArchived=true to see archived ones),
// POST (with a 4-8 digit PIN), PATCH /:id, POST /:id/pin (a new PIN; the old one stops at once and
// any lock is lifted), POST /:id/unlock-pin (administrators: lift a lock), DELETE /:id (archive).
// The PIN hash never leaves the server.
#include "api/routes.h"

#include "api/middleware.h"
#include "api/shift_operators/permissions.h"
#include "api/shift_operators/pin.h"
#include "api/shift_operators/record.h"
#include "auth/crypto.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::shift_operators {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The same 404 that pin_refusal gives for an unknown operator.
ApiError operator_not_found() {
  return {404, "OPERATOR_NOT_FOUND", "Navbatchi topilmadi"};
}

// The clinic is taken from the signed-in principal, never from the request. Only the exact string
// "true" includes archived operators.
Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const bool archived = ctx.query.get("includeArchived").value_or("") == "true";
  return Response::json(
      db.read([&](tulpor::db::Connection& c) { return list_operators(c, clinic, archived); }));
}

Response create(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  std::string pin;
  // Parsed on a reading connection because profile_id needs a membership lookup; the PIN comes
  // back through `pin`.
  const auto fields = db.read([&](tulpor::db::Connection& c) {
    return parse_operator_body(c, clinic, ctx.body, true, &pin);
  });
  // Hashing takes a while: done before the writer is taken.
  const std::string hash = tulpor::auth::hash_password(pin);
  // The insert and the re-read share one transaction, so the 201 body is the row as stored;
  // value() expects load_operator to find the row just inserted.
  const auto made = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const std::string id = insert_operator(c, clinic, fields, hash);
    auto record = load_operator(c, clinic, id);
    tx.commit();
    return record;
  });
  return Response::json(made.value(), 201);
}

Response update(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const auto saved = db.write([&](tulpor::db::Connection& c) -> std::optional<json> {
    // Parsed inside the writer but before the transaction opens, so a 422 thrown here leaves no
    // transaction behind.
    const auto fields = parse_operator_body(c, clinic, ctx.body, false);
    tulpor::db::Transaction tx(c);
    // False for unknown or archived ids, and the lambda returns before commit().
    if (!update_operator(c, clinic, ctx.param("id"), fields))
      return std::nullopt;
    auto record = load_operator(c, clinic, ctx.param("id"));
    tx.commit();
    return record;
  });
  if (!saved)
    throw operator_not_found();
  return Response::json(*saved);
}

Response change_pin(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  // Validation and hashing happen before the writer is taken; set_operator_pin also clears the
  // failed count and any lock.
  const std::string pin = parse_pin_body(ctx.body);
  const std::string hash = tulpor::auth::hash_password(pin);
  const bool done = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const bool changed = set_operator_pin(c, clinic, ctx.param("id"), hash);
    tx.commit();
    return changed;
  });
  if (!done)
    throw operator_not_found();
  return Response::no_content();
}

// An administrator lifts a PIN lock (the operator came to the desk, the attempts were explained);
// the audit log names who did it. Answers the operator.
Response unlock_pin(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  // unlock_operator_pin writes the lock change and the audit row together, so both commit at once.
  // The reply is the operator row with pin_locked_until now null.
  const auto unlocked = db.write([&](tulpor::db::Connection& c) -> std::optional<json> {
    tulpor::db::Transaction tx(c);
    if (!unlock_operator_pin(c, clinic, ctx.param("id"), who.user_id))
      return std::nullopt;
    auto record = load_operator(c, clinic, ctx.param("id"));
    tx.commit();
    return record;
  });
  if (!unlocked)
    throw operator_not_found();
  return Response::json(*unlocked);
}

Response archive(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  // A second DELETE of the same id answers 404, because archive_operator only touches unarchived
  // rows.
  const bool done = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const bool archived = archive_operator(c, clinic, ctx.param("id"));
    tx.commit();
    return archived;
  });
  if (!done)
    throw operator_not_found();
  return Response::no_content();
}

}  // namespace

// Every handler captures db by reference, so the Database must outlive the route group. Reading
// needs kReadShifts and each change needs kManageShifts, while lifting a lock goes through
// administrative() instead of a permission key.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/shift-operators",
                needs(kReadShifts, [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.post("/shift-operators",
                 needs(kManageShifts, [&db](RequestContext& ctx) { return create(db, ctx); }));
  signed_in.patch("/shift-operators/:id",
                  needs(kManageShifts, [&db](RequestContext& ctx) { return update(db, ctx); }));
  signed_in.post("/shift-operators/:id/pin",
                 needs(kManageShifts, [&db](RequestContext& ctx) { return change_pin(db, ctx); }));
  signed_in.post("/shift-operators/:id/unlock-pin",
                 administrative([&db](RequestContext& ctx) { return unlock_pin(db, ctx); }));
  signed_in.del("/shift-operators/:id",
                needs(kManageShifts, [&db](RequestContext& ctx) { return archive(db, ctx); }));
}

}  // namespace tulpor::api::shift_operators
