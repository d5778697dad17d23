#pragma once
// Referrals in the store (migration 0009): the row the API serves, with the patient, the referring
// doctor and the catalog targets joined in; the clinic's list with its filters; inserting; and the
// status moves. Every function is scoped by clinic and runs inside the caller's transaction.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::referrals {

struct ListFilter {
  std::optional<std::string> status;
  std::optional<std::string> kind;
  std::optional<std::string> patient_id;
  std::optional<std::string> doctor_id;
  std::optional<std::string> specialty;
  std::optional<std::string> target_doctor_id;
  std::int64_t limit = 100;
};

// The referral with `patient` {id, full_name, phone}, `doctor` {id, full_name} and `service`,
// `diagnostic`, `lab` {id, name, price_uzs} (null when not named).
std::optional<nlohmann::json> load_referral(tulpor::db::Connection& c, const std::string& clinic_id,
                                            const std::string& id);

// The clinic's referrals that pass the filter, newest first, at most filter.limit.
nlohmann::json list_referrals(tulpor::db::Connection& c, const std::string& clinic_id,
                              const ListFilter& filter);

// Inserts a checked creation body (CreateServiceReferralSchema) as a pending referral; its id.
std::string insert_referral(tulpor::db::Connection& c, const std::string& clinic_id,
                            const nlohmann::json& fields, const std::string& doctor_id,
                            const std::string& author_id);

// The referral's status; nullopt when the clinic has no such referral.
std::optional<std::string> status_of(tulpor::db::Connection& c, const std::string& clinic_id,
                                     const std::string& id);

// from -> to, stamping who and when (and the reason of a cancel); false when the status was no
// longer `from`.
bool move_status(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                 const std::string& from, const std::string& to, const std::string& user_id,
                 const std::optional<std::string>& reason);

}  // namespace tulpor::api::referrals
