// Appointment requests patients send from outside: GET /clinic/appointment-requests (?status=)
// and PATCH /clinic/appointment-requests/:id/respond, which moves a pending request to confirmed
// or rejected and nothing else (any other state: 409). docs/journal.md describes the answers.
#include "api/routes.h"

#include "api/appointments/moment.h"
#include "api/body_fields.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "api/request_params.h"
#include "audit/audit.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::appointment_requests {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The twelve columns row_of reads by position, in this order. The LEFT JOIN keeps requests whose
// doctor_id is null or matches no user. COALESCE falls back to the user's email when full_name is
// null.
constexpr const char* kColumns =
    "r.id, r.status, r.doctor_id, COALESCE(u.full_name, u.email), r.patient_name_snapshot, "
    "r.patient_phone_snapshot, r.preferred_at, r.preferred_note, r.reason, r.response_note, "
    "r.scheduled_at, r.created_at";

// Reads the current row of a statement that selected kColumns first. id, status, both snapshots
// and created_at are read as plain text. Every other column becomes JSON null when the store holds
// NULL.
json row_of(tulpor::db::Statement& s) {
  const auto cell = [&](int i) {
    return s.column_is_null(i) ? json(nullptr) : json(s.column_text(i));
  };
  return {{"id", s.column_text(0)},
          {"status", s.column_text(1)},
          {"doctor_id", cell(2)},
          {"doctor_name", cell(3)},
          {"patient_name_snapshot", s.column_text(4)},
          {"patient_phone_snapshot", s.column_text(5)},
          {"preferred_at", cell(6)},
          {"preferred_note", cell(7)},
          {"reason", cell(8)},
          {"response_note", cell(9)},
          {"scheduled_at", cell(10)},
          {"created_at", s.column_text(11)}};
}

// Lists the caller's clinic's requests, newest first and at most 500. An empty ?status means every
// state. Any other value must be one of the five known states, or the request is refused with a
// validation error on "status".
Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string status = query_text(ctx, "status", 20);
  if (!status.empty() && status != "pending" && status != "confirmed" && status != "rejected" &&
      status != "canceled" && status != "completed")
    throw ApiError::validation({{"status", {"Holat noto'g'ri"}}});
  // When no filter is given, ?2 is bound as NULL, so CAST(?2 AS TEXT) IS NULL holds for every row
  // and one statement serves both cases. Ordering by r.id after created_at keeps the order stable
  // between requests made at the same moment.
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(std::string("SELECT ") + kColumns +
                       " FROM appointment_requests r LEFT JOIN users u ON u.id = r.doctor_id "
                       "WHERE r.clinic_id = ?1 AND (CAST(?2 AS TEXT) IS NULL OR r.status = ?2) "
                       "ORDER BY r.created_at DESC, r.id DESC LIMIT 500");
    s.bind(1, clinic);
    s.bind_optional(2, status.empty() ? std::nullopt : std::optional(status));
    json out = json::array();
    while (s.step())
      out.push_back(row_of(s));
    return out;
  }));
}

// Reads and checks the whole body before touching the store. action is required and must be
// confirm or reject. scheduled_at, when given, must read as a moment with a zone; for example
// "2026-03-01T14:30+05:00" is kept as its UTC text.
Response respond(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  BodyFields body(ctx.body);
  const auto action = money::choice(body, "action", {"confirm", "reject"}, true);
  const auto when = body.text("scheduled_at", {.max = 40});
  std::optional<std::string> scheduled;
  if (when) {
    scheduled = appointments::iso_moment(*when);
    if (!scheduled)
      body.fail("scheduled_at", "Vaqt noto'g'ri");
  }
  const auto note = body.text("response_note", {.max = 500, .lines = true});
  body.done();
  // This check runs after done(), so it is reached only once each field is valid on its own.
  if (*action == "reject" && scheduled)
    throw ApiError::validation({{"scheduled_at", {"Rad etishda vaqt belgilanmaydi"}}});
  const std::string next = *action == "confirm" ? "confirmed" : "rejected";

  // The read and the guarded update share one transaction. The SELECT gives the 404 and the
  // audit's "before" image, while the pending check itself is in the UPDATE's WHERE.
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto cur = c.prepare(std::string("SELECT ") + kColumns +
                         " FROM appointment_requests r LEFT JOIN users u ON u.id = r.doctor_id "
                         "WHERE r.clinic_id = ?1 AND r.id = ?2");
    cur.bind(1, clinic).bind(2, id);
    if (!cur.step())
      throw ApiError(404, "NOT_FOUND", "So'rov topilmadi");
    const json before = row_of(cur);
    // Only a pending request is answered; the guard is in the statement, so two desks answering
    // at once cannot both succeed.
    auto s = c.prepare(
        "UPDATE appointment_requests SET status = ?3, scheduled_at = ?4, response_note = ?5, "
        "responded_by = ?6, responded_at = ?7 WHERE clinic_id = ?1 AND id = ?2 AND "
        "status = 'pending'");
    s.bind(1, clinic).bind(2, id).bind(3, next);
    // A missing time or note is bound as NULL, so answering overwrites any value the row held in
    // those columns.
    s.bind_optional(4, scheduled);
    s.bind_optional(5, note);
    s.bind(6, who.user_id).bind(7, tulpor::auth::iso_now());
    s.step();
    // changes() counts the rows the UPDATE touched. Zero means the row was found but its status
    // was no longer 'pending' when the UPDATE ran, and the message quotes the status read just
    // before.
    if (c.changes() != 1)
      throw ApiError(409, "REQUEST_NOT_PENDING",
                     "Bu so'rovga allaqachon javob berilgan (holati: " +
                         before["status"].get<std::string>() + ")");
    // after starts as a copy of before and overwrites only the fields the UPDATE changed that
    // row_of shows. responded_by and responded_at are not part of row_of's shape.
    json after = before;
    after["status"] = next;
    after["scheduled_at"] = scheduled ? json(*scheduled) : json(nullptr);
    after["response_note"] = note ? json(*note) : json(nullptr);
    // The audit row goes through the same connection before commit, so it is kept only if the
    // status change is.
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = next == "confirmed" ? "appointment.request_confirmed"
                                                            : "appointment.request_rejected",
                              .resource_type = "appointment_request",
                              .resource_id = id,
                              .patient_id = std::nullopt,
                              .summary = next == "confirmed" ? "Navbat so'rovi tasdiqlandi"
                                                             : "Navbat so'rovi rad etildi",
                              .before = before,
                              .after = after,
                              .metadata = nullptr});
    tx.commit();
  });
  // The reply carries only the id and the new state, not the full row.
  return Response::json({{"id", id}, {"status", next}});
}

}  // namespace

// Each route is wrapped by needs with its own permission. The handlers capture services.db by
// reference, so it must outlive the routes.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/clinic/appointment-requests",
                needs("appointments.view", [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.patch(
      "/clinic/appointment-requests/:id/respond",
      needs("appointments.edit", [&db](RequestContext& ctx) { return respond(db, ctx); }));
}

}  // namespace tulpor::api::appointment_requests
