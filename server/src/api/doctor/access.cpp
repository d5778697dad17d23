/*
 * Shared access rules for the doctor routes. They decide which doctor a request acts for, whether
 * a patient belongs to the caller's clinic, and whether the caller may change another user's row.
 * They also build the {id, full_name} shape used in replies.
 */
#include "api/doctor/access.h"

#include "api/appointments/record.h"
#include "api/middleware.h"
#include "db/connection.h"
#include "http/error.h"

namespace tulpor::api::doctor {

using tulpor::http::ApiError;

std::string target_doctor(tulpor::db::Connection& c, const tulpor::http::RequestContext& ctx) {
  const auto& who = principal(ctx);
  const auto named = ctx.query.get("doctor_id");
  // Naming oneself, or nothing, needs no extra permission and no database lookup.
  if (!named || named->empty() || *named == who.user_id)
    return who.user_id;
  if (!who.can(kAnyDoctor))
    throw ApiError::forbidden(kOtherDoctorRefused);
  // Ids over 64 characters are refused before the lookup. An unknown or inactive doctor gets the
  // same 422 message.
  if (named->size() > 64 || !appointments::active_doctor_name(c, *who.clinic_id, *named))
    throw ApiError::validation({{"doctor_id", {"Shifokor topilmadi yoki faol emas"}}});
  return *named;
}

void require_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                     const std::string& patient_id) {
  auto s = c.prepare("SELECT 1 FROM patients WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, patient_id);
  if (!s.step())
    throw ApiError(404, "PATIENT_NOT_FOUND", "Bemor topilmadi");
}

void require_own(const tulpor::http::RequestContext& ctx, const std::string& owner_id) {
  const auto& who = principal(ctx);
  if (owner_id != who.user_id && !who.can(kAnyDoctor))
    throw ApiError::forbidden("Faqat o‘zingiz qo‘shgan yozuvni o‘zgartira olasiz");
}

nlohmann::json person(const std::string& id, const std::string& full_name) {
  if (id.empty())
    return nullptr;
  return {{"id", id}, {"full_name", full_name}};
}

}  // namespace tulpor::api::doctor
