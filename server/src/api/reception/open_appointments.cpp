// GET /reception/open-appointments?patient_id=: the patient's visits that are not finished
// (scheduled, checked in or in progress), newest first, with the doctor's name.
#include "api/appointments/record.h"
#include "api/middleware.h"
#include "api/reception/handlers.h"
#include "api/request_params.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::reception {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

namespace {
// A patient has a handful of open visits; the cap only bounds a damaged store.
constexpr std::int64_t kMaxOpen = 100;
}  // namespace

Response open_appointments(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string patient = query_text(ctx, "patient_id");
  if (patient.empty())
    throw ApiError::validation({{"patient_id", {"Bemor tanlanmagan"}}});
  return db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(std::string("SELECT ") + appointments::kAppointmentColumns +
                       " FROM appointments a LEFT JOIN users d ON d.id = a.doctor_id WHERE "
                       "a.clinic_id = ?1 AND a.patient_id = ?2 AND a.status IN ('scheduled', "
                       "'checked_in', 'in_progress') ORDER BY a.scheduled_at DESC, a.id LIMIT ?3");
    s.bind(1, clinic).bind(2, patient).bind(3, kMaxOpen);
    json out = json::array();
    while (s.step())
      out.push_back(appointments::appointment_json(s));
    return Response::json(out);
  });
}

}  // namespace tulpor::api::reception
