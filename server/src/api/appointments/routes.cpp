// Visits booked ahead: GET /appointments (a range of the clinic's days, optionally one doctor's),
// POST /appointments (book one), DELETE /appointments/:id (cancel one that is still scheduled).
// Visits taken in at the desk are opened by the reception checkout.
#include "api/routes.h"

#include "api/appointments/moment.h"
#include "api/appointments/record.h"
#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/clinic/day_window.h"
#include "api/middleware.h"
#include "api/patients/record.h"
#include "api/request_params.h"
#include "audit/audit.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/dialect.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::appointments {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// A range longer than a quarter is a report, not a desk list.
constexpr int kMaxRangeDays = 92;
// The default count of rows for ?limit when none is given.
constexpr std::int64_t kDefaultLimit = 1000;
// The ceiling handed to query_count for ?limit.
constexpr std::int64_t kMaxLimit = 5000;

// Works out the day range in the clinic's time zone. With neither ?from nor ?to, both are today.
// With only one, the other takes its value; for example ?to=2026-03-05 alone gives from = to =
// 2026-03-05.
Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string doctor = query_text(ctx, "doctor");
  const std::int64_t limit = query_count(ctx, "limit", kDefaultLimit, kMaxLimit);
  std::string from = query_text(ctx, "from");
  std::string to = query_text(ctx, "to");
  return db.read([&](tulpor::db::Connection& c) {
    const std::string zone = clinic_time_zone(c, clinic);
    const std::string today = local_date(zone, std::chrono::system_clock::now());
    if (from.empty())
      from = to.empty() ? today : to;
    if (to.empty())
      to = from;
    // Faults are gathered per field and thrown together, so a caller sees every problem with from
    // and to at once.
    json refused = json::object();
    // Both days must pass day_fault against the working window built around the clinic's today.
    const DayWindow window = working_day_window(today);
    const auto from_fault = day_fault(from, window), to_fault = day_fault(to, window);
    if (from_fault)
      refused["from"].push_back(*from_fault);
    if (to_fault)
      refused["to"].push_back(*to_fault);
    const auto first = parse_ymd(from), last = parse_ymd(to);
    if (!from_fault && !to_fault && first && last) {
      // days is the difference in calendar days. For example, from 2026-03-01 to 2026-06-01 is 92
      // and is refused, so at most 92 days counted inclusively are listed. The span is checked
      // only when both days parsed and passed the window check.
      const auto days = (std::chrono::sys_days(*last) - std::chrono::sys_days(*first)).count();
      if (days < 0)
        refused["to"].push_back("Oxirgi sana boshlang‘ich sanadan oldin bo‘lmasligi kerak");
      else if (days >= kMaxRangeDays)
        refused["to"].push_back("Oraliq 92 kundan oshmasligi kerak");
    }
    if (!refused.empty())
      throw ApiError::validation(refused);
    // start is the UTC beginning of the first day and end is the bound after the last day, which
    // the query treats as exclusive (<). That way the whole last local day is included.
    const std::string start = utc_bounds_of_day(zone, from).first;
    const std::string end = utc_bounds_of_day(zone, to).second;
    // An empty doctor string turns the doctor filter off. Rows are ordered by time, then id, and
    // capped at the checked limit.
    auto s = c.prepare(std::string("SELECT ") + kAppointmentColumns +
                       " FROM appointments a LEFT JOIN users d ON d.id = a.doctor_id WHERE "
                       "a.clinic_id = ?1 AND a.scheduled_at >= ?2 AND a.scheduled_at < ?3 AND "
                       "(?4 = '' OR a.doctor_id = ?4) ORDER BY a.scheduled_at, a.id LIMIT ?5");
    s.bind(1, clinic).bind(2, start).bind(3, end).bind(4, doctor).bind(5, limit);
    json out = json::array();
    while (s.step())
      out.push_back(appointment_json(s));
    return Response::json(out);
  });
}

// Checks the body before opening a transaction. scheduled_at must read as a moment with a zone,
// and the first ten characters of its UTC text, its UTC date, must pass day_fault. Near midnight
// that UTC date can differ from the clinic's local date.
Response create(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const auto patient = body.text("patient_id", {.required = true, .max = text_limits::kCode});
  const auto doctor = body.text("doctor_id", {.max = text_limits::kCode});
  const auto service = body.text("service_id", {.max = text_limits::kCode});
  const auto room = body.text("room_id", {.max = text_limits::kCode});
  const auto when = body.text("scheduled_at", {.required = true, .max = text_limits::kCode});
  // Optional, from 1 to 1440 minutes. When it is absent, the service's own duration is used, or 30
  // when there is none.
  const auto duration = body.integer("duration_min", {.min = 1, .max = 24 * 60});
  const auto reason = body.text("reason", {.max = text_limits::kNote, .lines = true});
  const auto notes = body.text("notes", {.max = text_limits::kNote, .lines = true});
  std::optional<std::string> scheduled;
  if (when) {
    scheduled = iso_moment(*when);
    if (!scheduled)
      body.fail("scheduled_at", "Vaqt ISO ko‘rinishida bo‘lishi kerak (2026-03-01T09:30:00Z)");
    else if (auto fault = day_fault(scheduled->substr(0, 10), working_day_window()))
      body.fail("scheduled_at", std::move(*fault));
  }
  body.done();

  // Lookups that need the store run inside the write transaction. Their refusals are collected and
  // thrown as one validation error before anything is inserted.
  const json record = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    json refused = json::object();
    if (!patients::load_patient(c, clinic, *patient))
      refused["patient_id"].push_back("Bemor topilmadi");
    if (doctor && !active_doctor_name(c, clinic, *doctor))
      refused["doctor_id"].push_back("Shifokor topilmadi yoki faol emas");
    std::optional<std::string> service_name;
    std::optional<std::int64_t> service_price;
    // Stays 30 unless the catalog row gives a duration from 1 to 1440; any other stored value is
    // ignored.
    std::int64_t service_duration = 30;
    if (service) {
      auto s = c.prepare(
          "SELECT display_name, " +
          tulpor::db::dialect::json_member(c.engine(), "data", "price_uzs") + ", " +
          tulpor::db::dialect::json_member(c.engine(), "data", "duration_min") +
          " FROM catalog_rows WHERE clinic_id = ?1 AND entity = 'services' AND id = ?2 AND "
          "is_archived = 0");
      s.bind(1, clinic).bind(2, *service);
      if (s.step()) {
        service_name = s.column_text(0);
        // A service with no price member is recorded with a price snapshot of 0, not null.
        service_price = s.column_is_null(1) ? 0 : s.column_int(1);
        if (!s.column_is_null(2) && s.column_int(2) > 0 && s.column_int(2) <= 24 * 60)
          service_duration = s.column_int(2);
      } else {
        refused["service_id"].push_back("Xizmat topilmadi yoki arxivlangan");
      }
    }
    if (!refused.empty())
      throw ApiError::validation(refused);
    // The same timestamp is used for both created_at and updated_at of the new row.
    const std::string now = tulpor::ledger::now_iso();
    const std::string id = insert_appointment(c,
                                              {.clinic_id = clinic,
                                               .patient_id = *patient,
                                               .doctor_id = doctor,
                                               .service_id = service,
                                               .service_name_snapshot = service_name,
                                               .service_price_snapshot = service_price,
                                               .room_id = room,
                                               .duration_min = duration.value_or(service_duration),
                                               .status = "scheduled",
                                               .source = "reception",
                                               .scheduled_at = *scheduled,
                                               .checked_in_at = std::nullopt,
                                               .transaction_id = std::nullopt,
                                               .reason = reason,
                                               .notes = notes,
                                               .created_by = who.user_id},
                                              now);
    // The row is read back through the same query the list uses. It serves as both the audit's
    // "after" image and the response body.
    auto made = load_appointment(c, clinic, id);
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "appointment.scheduled",
                              .resource_type = "appointment",
                              .resource_id = id,
                              .patient_id = *patient,
                              .summary = "Qabul belgilandi",
                              .before = nullptr,
                              .after = *made,
                              .metadata = nullptr});
    tx.commit();
    return *made;
  });
  // 201 with the full record of the new visit.
  return Response::json(record, 201);
}

// Cancels a visit that is still only booked; one that has begun (checked in, paid at the desk)
// is refused.
Response remove(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string id = ctx.param("id");
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto s = c.prepare("SELECT status FROM appointments WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, clinic).bind(2, id);
    // An id that is missing or belongs to another clinic gets a 404.
    if (!s.step())
      throw ApiError::not_found();
    // Any status other than 'scheduled' gets a 409, whether the visit was checked in, completed or
    // already canceled.
    if (s.column_text(0) != "scheduled")
      throw ApiError(409, "APPOINTMENT_NOT_PENDING",
                     "Faqat hali boshlanmagan (rejalashtirilgan) tashrifni o‘chirish mumkin");
    const std::string now = tulpor::ledger::now_iso();
    // The UPDATE repeats the status = 'scheduled' condition in its WHERE, and runs in the same
    // transaction as the read above.
    auto u = c.prepare(
        "UPDATE appointments SET status = 'canceled', canceled_at = ?3, updated_at = ?3 WHERE "
        "clinic_id = ?1 AND id = ?2 AND status = 'scheduled'");
    u.bind(1, clinic).bind(2, id).bind(3, now);
    u.step();
    // The audit images hold only the status, not the whole row.
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, principal(ctx)),
                              .action = "appointment.canceled",
                              .resource_type = "appointment",
                              .resource_id = id,
                              .patient_id = std::nullopt,
                              .summary = "Qabul o'chirildi",
                              .before = {{"status", "scheduled"}},
                              .after = {{"status", "canceled"}},
                              .metadata = nullptr});
    tx.commit();
  });
  return Response::json({{"ok", true}, {"appointment_id", id}});
}

}  // namespace

// Each route needs its own permission: view, create or cancel.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/appointments",
                needs("appointments.view", [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.post("/appointments", needs("appointments.create",
                                        [&db](RequestContext& ctx) { return create(db, ctx); }));
  signed_in.del("/appointments/:id", needs("appointments.cancel",
                                           [&db](RequestContext& ctx) { return remove(db, ctx); }));
}

}  // namespace tulpor::api::appointments
