#pragma once
// A visit (appointment) row: inserting one, reading it as the clinic API shows it, and the
// doctors a visit may name (active members of the clinic with the base role "doctor").

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
class Statement;
}  // namespace tulpor::db

namespace tulpor::api::appointments {

struct NewAppointment {
  std::string clinic_id;
  std::string patient_id;
  std::optional<std::string> doctor_id;
  std::optional<std::string> service_id;
  std::optional<std::string> service_name_snapshot;
  std::optional<std::int64_t> service_price_snapshot;
  std::optional<std::string> room_id;
  std::int64_t duration_min = 30;
  std::string status = "scheduled";
  std::string source = "reception";
  std::string scheduled_at;
  std::optional<std::string> checked_in_at;
  std::optional<std::string> transaction_id;
  std::optional<std::string> reason;
  std::optional<std::string> notes;
  std::optional<std::string> created_by;
};

// Inserts the row with a new id; returns the id.
std::string insert_appointment(tulpor::db::Connection& c, const NewAppointment& a,
                               const std::string& now);

// The columns appointment_json reads, for "SELECT <columns> FROM appointments a LEFT JOIN users
// d ON d.id = a.doctor_id ...".
extern const char* const kAppointmentColumns;
// The record of the current row of a statement that selected kAppointmentColumns first:
// {id, clinic_id, patient_id, doctor_id, doctor {id, full_name} | null, service_id, room_id,
// scheduled_at, duration_min, status, service_name_snapshot, service_price_snapshot, reason,
// notes, source, checked_in_at, completed_at, canceled_at, transaction_id, created_at,
// updated_at}.
nlohmann::json appointment_json(const tulpor::db::Statement& s);

// The record of `id` in the clinic; nullopt when there is none.
std::optional<nlohmann::json> load_appointment(tulpor::db::Connection& c,
                                               const std::string& clinic_id, const std::string& id);

// The full name of an active doctor of the clinic; nullopt for anyone else.
std::optional<std::string> active_doctor_name(tulpor::db::Connection& c,
                                              const std::string& clinic_id,
                                              const std::string& user_id);

}  // namespace tulpor::api::appointments
