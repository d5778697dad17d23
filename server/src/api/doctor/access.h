#pragma once
// Who the doctor workspace works for. Every route is bound to the signed-in doctor: a request may
// name another doctor (`doctor_id`) only when the caller holds doctor_view.any_doctor (a chief
// doctor, an administrator), else 403; patients are found only in the caller's clinic (404).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "http/router.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::doctor {

inline constexpr const char* kView = "doctor_view.view";
inline constexpr const char* kWrite = "doctor_view.create_soap";
inline constexpr const char* kSign = "doctor_view.sign_note";
inline constexpr const char* kAnyDoctor = "doctor_view.any_doctor";

inline constexpr const char* kOtherDoctorRefused =
    "Boshqa shifokorning ish joyini ochish uchun ruxsat yo‘q";

// The doctor the request is about: the query's `doctor_id` when given, else the caller. Naming
// another doctor needs kAnyDoctor (403); the doctor must be an active doctor of the clinic (422).
std::string target_doctor(tulpor::db::Connection& c, const tulpor::http::RequestContext& ctx);

// Throws 404 "Bemor topilmadi" unless the clinic has the patient.
void require_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                     const std::string& patient_id);

// The caller may change a row another user made only with kAnyDoctor (403 otherwise).
void require_own(const tulpor::http::RequestContext& ctx, const std::string& owner_id);

// {id, full_name} of a user, or null when the id is empty.
nlohmann::json person(const std::string& id, const std::string& full_name);

}  // namespace tulpor::api::doctor
