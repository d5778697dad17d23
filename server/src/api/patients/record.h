#pragma once
// A patient's row: reading it as the clinic API shows it, writing the fields a desk gives, and
// the rules the server applies on top of the shared record (the composed full name, the digits
// of the phones for search).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::patients {

// The record of `id` in `clinic_id`; nullopt when there is none or it is archived.
std::optional<nlohmann::json> load_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                                           const std::string& id);

// "Last First Patronymic" from the parts that are not blank; empty when all are.
std::string compose_full_name(const nlohmann::json& record);

// The digits of both phone numbers, blank-separated.
std::string phone_digits(const nlohmann::json& record);

// Inserts a new patient of `clinic_id` with the validated creation fields and the composed
// full name; returns its id.
std::string insert_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                           const nlohmann::json& fields, const std::string& full_name);

// Writes `record` (a whole record after a change) over the row of its id in `clinic_id`.
void save_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                  const nlohmann::json& record);

// Sets archived_at; false when there was no active patient of that id in the clinic.
bool archive_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                     const std::string& id);

}  // namespace tulpor::api::patients
