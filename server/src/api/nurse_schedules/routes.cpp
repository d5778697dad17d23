// Nurse duty rows: which nurse works which floor on which weekday (0 = Sunday ... 6 = Saturday).
// GET /nurse/schedules, POST /nurse/schedules (one row per nurse, floor and weekday: saving the
// same three again replaces the row), PATCH /nurse/schedules/:id/delete. The nurse must be a
// member of the caller's clinic with the base role nurse.
#include "api/routes.h"

#include <chrono>

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/shift_operators/permissions.h"
#include "auth/crypto.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::nurse_schedules {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Reading duty rows needs this right; saving and deleting need shift_operators::kManageShifts
// instead.
constexpr const char* kReadDuty = "nurse.view_tasks";
constexpr std::int64_t kMaxFloor = 200;

// One parsed body. The time and active defaults apply when the body omits those fields; floor and
// day are required, so their defaults matter only on a refused body.
struct DutyRow {
  std::string nurse_id;
  std::int64_t floor = 1;
  std::int64_t day_of_week = 1;
  std::string start_time = "08:00";
  std::string end_time = "20:00";
  bool is_active = true;
};

// "HH:MM" (an "HH:MM:SS" loses its seconds); refuses anything else.
void read_time(BodyFields& f, const char* key, std::string& out) {
  // max 8 is the length of HH:MM:SS; an absent time leaves the default in out untouched.
  const auto text = f.text(key, {.max = 8});
  if (!text)
    return;
  // Example: "08:30:15" is stored as "08:30", so rows keep one format.
  if (is_time_of_day(*text, false))
    out = *text;
  else if (is_time_of_day(*text, true))
    out = text->substr(0, 5);
  else
    f.fail(key, "Vaqt HH:MM ko‘rinishida bo‘lishi kerak");
}

// Faults of all fields are collected before done() refuses the body, so one answer names every bad
// field.
DutyRow parse_row(const json& body) {
  BodyFields f(body);
  DutyRow row;
  if (auto v = f.text("nurse_id", {.required = true, .max = text_limits::kCode}))
    row.nurse_id = *v;
  if (auto v = f.integer("floor", {.required = true, .min = 1, .max = kMaxFloor}))
    row.floor = *v;
  if (auto v = f.integer("day_of_week", {.required = true, .min = 0, .max = 6}))
    row.day_of_week = *v;
  read_time(f, "start_time", row.start_time);
  read_time(f, "end_time", row.end_time);
  if (auto v = f.boolean("is_active"))
    row.is_active = *v;
  f.done();
  return row;
}

bool is_clinic_nurse(tulpor::db::Connection& c, const std::string& clinic_id,
                     const std::string& user_id) {
  // Only a member whose clinic role is nurse qualifies; a member with another role, or of another
  // clinic, fails.
  auto s = c.prepare(
      "SELECT 1 FROM clinic_members WHERE clinic_id = ?1 AND user_id = ?2 AND role = 'nurse'");
  s.bind(1, clinic_id).bind(2, user_id);
  return s.step();
}

Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    // The LEFT JOINs keep a row whose nurse matches no member or user; then u.id is null and nurse
    // is answered as null. Ordering by floor, weekday, start time, then id gives a stable list.
    auto s = c.prepare(
        "SELECT n.id, n.nurse_id, n.floor, n.day_of_week, n.start_time, n.end_time, n.is_active, "
        "u.id, u.full_name, m.role FROM nurse_schedules n "
        "LEFT JOIN clinic_members m ON m.clinic_id = n.clinic_id AND m.user_id = n.nurse_id "
        "LEFT JOIN users u ON u.id = m.user_id "
        "WHERE n.clinic_id = ?1 ORDER BY n.floor, n.day_of_week, n.start_time, n.id");
    s.bind(1, clinic);
    json out = json::array();
    while (s.step()) {
      json nurse = nullptr;
      if (!s.column_is_null(7))
        nurse = {
            {"id", s.column_text(7)}, {"full_name", s.column_text(8)}, {"role", s.column_text(9)}};
      out.push_back({{"id", s.column_text(0)},
                     {"nurse_id", s.column_text(1)},
                     {"floor", s.column_int(2)},
                     {"day_of_week", s.column_int(3)},
                     {"start_time", s.column_text(4)},
                     {"end_time", s.column_text(5)},
                     {"is_active", s.column_int(6) != 0},
                     {"nurse", std::move(nurse)}});
    }
    return out;
  }));
}

Response upsert(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  // The body is parsed before the writer is taken, so a refused body never opens a transaction.
  const DutyRow row = parse_row(ctx.body);
  const std::string id = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Checked in the same write transaction as the insert and scoped to the caller's clinic, so a
    // nurse id from another clinic is refused.
    if (!is_clinic_nurse(c, clinic, row.nurse_id))
      throw ApiError::validation({{"nurse_id", {"Hamshira klinikada topilmadi"}}});
    const std::string now = iso_utc(std::chrono::system_clock::now());
    // On a clash of clinic, nurse, floor and weekday, the existing row keeps its id and created_at
    // and takes the new times, active flag and updated_at; ?9 fills both timestamps of a new row.
    auto s = c.prepare(
        "INSERT INTO nurse_schedules (id, clinic_id, nurse_id, floor, day_of_week, start_time, "
        "end_time, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "?9) ON CONFLICT (clinic_id, nurse_id, floor, day_of_week) DO UPDATE SET "
        "start_time = excluded.start_time, end_time = excluded.end_time, "
        "is_active = excluded.is_active, updated_at = excluded.updated_at");
    s.bind(1, tulpor::auth::new_uuid()).bind(2, clinic).bind(3, row.nurse_id);
    s.bind(4, row.floor).bind(5, row.day_of_week).bind(6, row.start_time).bind(7, row.end_time);
    s.bind(8, std::int64_t{row.is_active ? 1 : 0}).bind(9, now);
    s.step();
    // The id bound above is used only for a new row, so the saved id is read back by the same four
    // keys; after the upsert the row exists.
    auto found = c.prepare(
        "SELECT id FROM nurse_schedules "
        "WHERE clinic_id = ?1 AND nurse_id = ?2 AND floor = ?3 AND day_of_week = ?4");
    found.bind(1, clinic).bind(2, row.nurse_id).bind(3, row.floor).bind(4, row.day_of_week);
    found.step();
    std::string saved = found.column_text(0);
    tx.commit();
    return saved;
  });
  return Response::json({{"id", id}});
}

Response remove(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const bool done = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // clinic_id in the filter means an id of another clinic deletes nothing and answers 404.
    auto s = c.prepare("DELETE FROM nurse_schedules WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, clinic).bind(2, ctx.param("id"));
    s.step();
    // Zero changed rows mean no such row in this clinic.
    const bool removed = c.changes() == 1;
    tx.commit();
    return removed;
  });
  if (!done)
    throw ApiError(404, "NURSE_SCHEDULE_NOT_FOUND", "Navbatchilik qatori topilmadi");
  return Response::json({{"ok", true}});
}

}  // namespace

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/nurse/schedules",
                needs(kReadDuty, [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.post("/nurse/schedules", needs(shift_operators::kManageShifts,
                                           [&db](RequestContext& ctx) { return upsert(db, ctx); }));
  // Deletion is a PATCH on a /delete path rather than an HTTP DELETE.
  signed_in.patch("/nurse/schedules/:id/delete",
                  needs(shift_operators::kManageShifts,
                        [&db](RequestContext& ctx) { return remove(db, ctx); }));
}

}  // namespace tulpor::api::nurse_schedules
