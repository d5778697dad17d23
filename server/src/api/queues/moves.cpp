// The moves of a queue entry: the doctor's "call the next patient" and the desk's call, accept,
// complete and skip of one entry. Each is one write transaction whose UPDATE names the state it
// expects; the answer is the entry as it now stands.
#include "api/appointments/record.h"
#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/queues/entry_moves.h"
#include "api/queues/entry_record.h"
#include "api/queues/handlers.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::queues {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

constexpr std::size_t kMaxReason = 500;

ApiError entry_not_found() {
  return ApiError(404, "NOT_FOUND", "Navbat yozuvi topilmadi");
}

ApiError invalid_state(const std::string& from, Move action) {
  return ApiError(409, "INVALID_STATE", refusal_message(from, action),
                  json{{"status", from}, {"status_label", std::string(status_label(from))}});
}

// A text field of an optional JSON body (no body, or an empty one: absent).
std::optional<std::string> optional_text(const RequestContext& ctx, const char* key,
                                         std::size_t max) {
  if (!ctx.has_json_body || ctx.body.is_null())
    return std::nullopt;
  BodyFields f(ctx.body);
  auto value = f.text(key, {.max = max});
  f.done();
  return value;
}

// A doctor works their own line: calling, accepting or completing another doctor's patient
// needs doctor_view.any_doctor (a chief doctor). The desks' roles call for any doctor, and
// anyone may move an entry that names no doctor.
void require_own_line(const RequestContext& ctx, const std::optional<std::string>& doctor_id) {
  const auto& who = principal(ctx);
  if (doctor_id && !doctor_id->empty() && *doctor_id != who.user_id && who.role == "doctor" &&
      !who.can("doctor_view.any_doctor"))
    throw ApiError::forbidden("Boshqa shifokorning bemorini chaqira olmaysiz");
}

std::optional<std::string> doctor_of(tulpor::db::Connection& c, const std::string& clinic,
                                     const std::string& id) {
  auto s = c.prepare("SELECT doctor_id FROM queues WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic).bind(2, id);
  if (!s.step() || s.column_is_null(0))
    return std::nullopt;
  return s.column_text(0);
}

}  // namespace

Response call_next(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  auto doctor_id = optional_text(ctx, "doctor_id", 64);
  require_own_line(ctx, doctor_id);
  // A doctor who names no line calls from their own.
  if (!doctor_id && principal(ctx).role == "doctor" &&
      !principal(ctx).can("doctor_view.any_doctor"))
    doctor_id = principal(ctx).user_id;
  const json row = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    if (doctor_id && !appointments::active_doctor_name(c, clinic, *doctor_id))
      throw ApiError::validation({{"doctor_id", {"Shifokor topilmadi yoki faol emas"}}});
    const auto called =
        call_first_waiting(c, clinic, clinic_today(c, clinic), doctor_id, tulpor::auth::iso_now());
    if (!called)
      throw ApiError(409, "QUEUE_EMPTY", "Navbatda bemor yo‘q");
    auto entry = load_entry(c, clinic, *called);
    tx.commit();
    return *entry;
  });
  return Response::json(row);
}

Response move(tulpor::db::Database& db, RequestContext& ctx, Move action) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string& id = ctx.param("id");
  const auto reason =
      action == Move::Skip ? optional_text(ctx, "reason", kMaxReason) : std::nullopt;
  const json row = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const auto from = status_of(c, clinic, id);
    if (!from)
      throw entry_not_found();
    if (action != Move::Skip)
      require_own_line(ctx, doctor_of(c, clinic, id));
    const auto to = next_status(*from, action);
    if (!to)
      throw invalid_state(*from, action);
    if (!move_entry(c, clinic, id, *from, std::string(*to), tulpor::auth::iso_now(), reason))
      throw invalid_state(status_of(c, clinic, id).value_or(*from), action);
    auto moved = load_entry(c, clinic, id);
    tx.commit();
    return *moved;
  });
  return Response::json(row);
}

}  // namespace tulpor::api::queues
