#pragma once
// A shift operator's row as the clinic API shows it (never its PIN hash), and the writes of the
// operator settings page. Every function is scoped by the caller's clinic.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::shift_operators {

// Operator roles, in the order the settings page offers them.
inline constexpr const char* kOperatorRoles[] = {"cashier", "receptionist", "manager", "admin"};

// The clinic's operators sorted by sort_order, then name; archived ones only when asked.
nlohmann::json list_operators(tulpor::db::Connection& c, const std::string& clinic_id,
                              bool include_archived);

// The unarchived operator `id` of the clinic, or nullopt.
std::optional<nlohmann::json> load_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                                            const std::string& id);

// The fields an operator row carries besides its PIN; absent keys keep their value on update.
struct OperatorFields {
  std::optional<std::string> full_name;
  std::optional<std::optional<std::string>> phone;  // inner nullopt: clear
  std::optional<std::string> role;
  std::optional<std::optional<std::string>> color;
  std::optional<bool> is_active;
  std::optional<std::int64_t> sort_order;
  std::optional<std::optional<std::string>> profile_id;
};

// Reads and checks an operator body (422 naming every bad field). `creating` requires the name
// and a PIN of 4 to 8 digits (returned through `pin`); an update refuses a PIN (it has its own
// operation). A profile_id must be a member of the clinic.
OperatorFields parse_operator_body(tulpor::db::Connection& c, const std::string& clinic_id,
                                   const nlohmann::json& body, bool creating,
                                   std::string* pin = nullptr);

// The `pin` of a PIN change body: 4 to 8 digits, else 422 naming `pin`.
std::string parse_pin_body(const nlohmann::json& body);

// Inserts an operator; returns its id.
std::string insert_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                            const OperatorFields& fields, const std::string& pin_hash);
// Applies the given fields; false when there is no unarchived operator of that id.
bool update_operator(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                     const OperatorFields& fields);
// Sets archived_at; false when there was no unarchived operator of that id.
bool archive_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& id);

}  // namespace tulpor::api::shift_operators
