/*
 * Writes and reads appointment rows for the clinic API. insert_appointment binds a NewAppointment
 * by numbered parameter and returns a fresh id. load_appointment selects kAppointmentColumns for
 * one clinic and id, then hands the row to appointment_json, which reads columns by index, so the
 * column list and that reader must change together. active_doctor_name checks that a user is an
 * active doctor member of the clinic.
 */
#include "api/appointments/record.h"

#include "auth/crypto.h"
#include "db/connection.h"

namespace tulpor::api::appointments {

namespace {

using nlohmann::json;

// Gives a nullable text column as JSON null, or as a string when it has a value.
json text_or_null(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}

}  // namespace

// The order is what appointment_json relies on: index 0 is a.id and index 20 is a.updated_at.
// Index 4 is the joined doctor's full_name, which is null when the LEFT JOIN finds no user.
const char* const kAppointmentColumns =
    "a.id, a.clinic_id, a.patient_id, a.doctor_id, d.full_name, a.service_id, a.room_id, "
    "a.scheduled_at, a.duration_min, a.status, a.service_name_snapshot, "
    "a.service_price_snapshot, a.reason, a.notes, a.source, a.checked_in_at, a.completed_at, "
    "a.canceled_at, a.transaction_id, a.created_at, a.updated_at";

// The VALUES list uses ?18 twice, so created_at and updated_at both get `now`. Nineteen columns
// are filled from eighteen parameters.
std::string insert_appointment(tulpor::db::Connection& c, const NewAppointment& a,
                               const std::string& now) {
  const std::string id = tulpor::auth::new_uuid();
  auto s = c.prepare(
      "INSERT INTO appointments (id, clinic_id, patient_id, doctor_id, service_id, room_id, "
      "duration_min, service_name_snapshot, service_price_snapshot, reason, status, source, "
      "scheduled_at, checked_in_at, transaction_id, notes, created_by, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
      "?18)");
  s.bind(1, id).bind(2, a.clinic_id).bind(3, a.patient_id);
  s.bind_optional(4, a.doctor_id);
  s.bind_optional(5, a.service_id);
  s.bind_optional(6, a.room_id);
  s.bind(7, a.duration_min);
  s.bind_optional(8, a.service_name_snapshot);
  // The price is an optional integer and is bound by hand: its value when present, explicit NULL
  // otherwise.
  if (a.service_price_snapshot)
    s.bind(9, *a.service_price_snapshot);
  else
    s.bind_null(9);
  s.bind_optional(10, a.reason);
  s.bind(11, a.status).bind(12, a.source).bind(13, a.scheduled_at);
  s.bind_optional(14, a.checked_in_at);
  s.bind_optional(15, a.transaction_id);
  s.bind_optional(16, a.notes);
  s.bind_optional(17, a.created_by);
  s.bind(18, now);
  // A single step runs the insert. The id is made here with new_uuid, not by the store, so it can
  // be returned without reading back.
  s.step();
  return id;
}

json appointment_json(const tulpor::db::Statement& s) {
  // The nested doctor object appears only when doctor_id is set. Its full_name can still be null
  // when no user row matched.
  json doctor = nullptr;
  if (!s.column_is_null(3))
    doctor = {{"id", s.column_text(3)}, {"full_name", text_or_null(s, 4)}};
  return {{"id", s.column_text(0)},
          {"clinic_id", s.column_text(1)},
          {"patient_id", s.column_text(2)},
          {"doctor_id", text_or_null(s, 3)},
          {"doctor", std::move(doctor)},
          {"service_id", text_or_null(s, 5)},
          {"room_id", text_or_null(s, 6)},
          {"scheduled_at", s.column_text(7)},
          {"duration_min", s.column_int(8)},
          {"status", s.column_text(9)},
          {"service_name_snapshot", text_or_null(s, 10)},
          {"service_price_snapshot", s.column_is_null(11) ? json(nullptr) : json(s.column_int(11))},
          {"reason", text_or_null(s, 12)},
          {"notes", text_or_null(s, 13)},
          {"source", s.column_text(14)},
          {"checked_in_at", text_or_null(s, 15)},
          {"completed_at", text_or_null(s, 16)},
          {"canceled_at", text_or_null(s, 17)},
          {"transaction_id", text_or_null(s, 18)},
          {"created_at", s.column_text(19)},
          {"updated_at", s.column_text(20)}};
}

std::optional<json> load_appointment(tulpor::db::Connection& c, const std::string& clinic_id,
                                     const std::string& id) {
  auto s = c.prepare(std::string("SELECT ") + kAppointmentColumns +
                     " FROM appointments a LEFT JOIN users d ON d.id = a.doctor_id "
                     "WHERE a.clinic_id = ?1 AND a.id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  // Both clinic and id must match, so an id belonging to another clinic reads as missing, the same
  // as an unknown id.
  if (!s.step())
    return std::nullopt;
  return appointment_json(s);
}

std::optional<std::string> active_doctor_name(tulpor::db::Connection& c,
                                              const std::string& clinic_id,
                                              const std::string& user_id) {
  // Only a membership row with role 'doctor' and active = 1 counts. An inactive member or one with
  // any other role gives nullopt.
  auto s = c.prepare(
      "SELECT u.full_name FROM clinic_members m JOIN users u ON u.id = m.user_id WHERE "
      "m.clinic_id = ?1 AND m.user_id = ?2 AND m.role = 'doctor' AND m.active = 1");
  s.bind(1, clinic_id).bind(2, user_id);
  if (!s.step())
    return std::nullopt;
  return s.column_text(0);
}

}  // namespace tulpor::api::appointments
