// The clinic's shift schedules: GET /shift-schedules (includeArchived=true to see archived ones),
// GET /shift-schedules/for-date?date=YYYY-MM-DD (default: the clinic's today), POST, PATCH /:id,
// DELETE /:id (archive), and the operators assigned to a schedule: GET and POST
// /:id/assignments, DELETE /shift-schedules/assignments/:assignmentId.
#include "api/routes.h"

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/clinic/day_window.h"
#include "api/middleware.h"
#include "api/request_params.h"
#include "api/shift_operators/permissions.h"
#include "api/shift_operators/record.h"
#include "api/shift_schedules/record.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::shift_schedules {

namespace {

using nlohmann::json;
using tulpor::api::shift_operators::kManageShifts;
using tulpor::api::shift_operators::kReadShifts;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

ApiError schedule_not_found() {
  return {404, "SCHEDULE_NOT_FOUND", "Smena jadvali topilmadi"};
}

// Only the exact text "true" includes archived schedules; any other value or no value leaves them
// out.
Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const bool archived = ctx.query.get("includeArchived").value_or("") == "true";
  return Response::json(
      db.read([&](tulpor::db::Connection& c) { return list_schedules(c, clinic, archived); }));
}

// An empty or missing date falls back to clinic_today, taken inside the read on the same
// connection. A given date goes through checked_day against working_day_window first, before any
// database access.
Response for_date(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  std::string date = query_text(ctx, "date");
  if (!date.empty())
    date = checked_day(date, working_day_window(), "date");
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    return schedules_for_date(c, clinic, date.empty() ? clinic_today(c, clinic) : date);
  }));
}

// The body is parsed with creating true before any write opens, so a bad body never starts a
// transaction. The row is reloaded in the same transaction, so the response shows the stored
// values, with normalized times and sorted days.
Response create(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const auto fields = parse_schedule_body(ctx.body, true);
  const auto made = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const std::string id = insert_schedule(c, clinic, fields);
    auto record = load_schedule(c, clinic, id);
    tx.commit();
    return record;
  });
  return Response::json(made.value(), 201);
}

// When no unarchived row matches, the lambda returns before commit and the route answers 404. A
// patch with no fields still succeeds and only moves updated_at.
Response update(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const auto fields = parse_schedule_body(ctx.body, false);
  const auto saved = db.write([&](tulpor::db::Connection& c) -> std::optional<json> {
    tulpor::db::Transaction tx(c);
    if (!update_schedule(c, clinic, ctx.param("id"), fields))
      return std::nullopt;
    auto record = load_schedule(c, clinic, ctx.param("id"));
    tx.commit();
    return record;
  });
  if (!saved)
    throw schedule_not_found();
  return Response::json(*saved);
}

// Archiving twice gives 404 the second time, since archive_schedule only matches unarchived rows.
Response archive(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const bool done = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const bool archived = archive_schedule(c, clinic, ctx.param("id"));
    tx.commit();
    return archived;
  });
  if (!done)
    throw schedule_not_found();
  return Response::no_content();
}

// The schedule is checked first, so an archived or unknown schedule is a 404, while a live one
// with no operators gives an empty list.
Response assignments(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  auto rows = db.read([&](tulpor::db::Connection& c) -> std::optional<json> {
    if (!load_schedule(c, clinic, ctx.param("id")))
      return std::nullopt;
    return list_assignments(c, clinic, ctx.param("id"));
  });
  if (!rows)
    throw schedule_not_found();
  return Response::json(*rows);
}

// The body is checked before the write. Both the schedule and the operator must load in the
// clinic: a missing schedule is a 404, a missing operator a validation error on operator_id, each
// thrown before commit. is_primary may be omitted, which keeps an existing assignment's flag.
Response add_assignment(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  BodyFields f(ctx.body);
  const auto operator_id = f.text("operator_id", {.required = true, .max = text_limits::kCode});
  const auto is_primary = f.boolean("is_primary");
  f.done();
  const auto result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    if (!load_schedule(c, clinic, ctx.param("id")))
      throw schedule_not_found();
    if (!shift_operators::load_operator(c, clinic, *operator_id))
      throw ApiError::validation({{"operator_id", {"Navbatchi topilmadi"}}});
    const auto made = assign_operator(c, clinic, ctx.param("id"), *operator_id, is_primary);
    auto row = load_assignment(c, clinic, made.id);
    tx.commit();
    return std::make_pair(row.value(), made.created);
  });
  // 201 when a new assignment row was made, 200 when the pair already existed.
  return Response::json(result.first, result.second ? 201 : 200);
}

// Scoped by clinic and assignment id alone; 404 when nothing was deleted.
Response remove(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const bool done = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const bool removed = remove_assignment(c, clinic, ctx.param("assignmentId"));
    tx.commit();
    return removed;
  });
  if (!done)
    throw ApiError(404, "ASSIGNMENT_NOT_FOUND", "Biriktirish topilmadi");
  return Response::no_content();
}

}  // namespace

// on turns a handler function into a route callback bound to services.db, captured by reference,
// so the database must outlive the route group. Reading routes require kReadShifts and changing
// ones kManageShifts.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  const auto on = [&db](Response (*fn)(tulpor::db::Database&, RequestContext&)) {
    return [&db, fn](RequestContext& ctx) { return fn(db, ctx); };
  };
  signed_in.get("/shift-schedules", needs(kReadShifts, on(list)));
  signed_in.get("/shift-schedules/for-date", needs(kReadShifts, on(for_date)));
  signed_in.post("/shift-schedules", needs(kManageShifts, on(create)));
  signed_in.patch("/shift-schedules/:id", needs(kManageShifts, on(update)));
  signed_in.del("/shift-schedules/:id", needs(kManageShifts, on(archive)));
  signed_in.get("/shift-schedules/:id/assignments", needs(kReadShifts, on(assignments)));
  signed_in.post("/shift-schedules/:id/assignments", needs(kManageShifts, on(add_assignment)));
  signed_in.del("/shift-schedules/assignments/:assignmentId", needs(kManageShifts, on(remove)));
}

}  // namespace tulpor::api::shift_schedules
