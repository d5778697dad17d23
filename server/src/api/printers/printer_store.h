#pragma once
// The clinic's thermal printers in the store: rows as the interface's records, the one-default
// rule, soft delete. Every statement is scoped by the clinic.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/connection.h"

namespace tulpor::api::printers {

// Active and switched-off printers that are not deleted, by name.
nlohmann::json list_printers(tulpor::db::Connection& c, const std::string& clinic);

// One printer that is not deleted; nullopt when there is none.
std::optional<nlohmann::json> load_printer(tulpor::db::Connection& c, const std::string& clinic,
                                           const std::string& id);

// The default, active printer of `purpose`; nullopt when there is none.
std::optional<nlohmann::json> default_printer(tulpor::db::Connection& c, const std::string& clinic,
                                              const std::string& purpose);

// Inside the caller's transaction. A record with is_default clears the default flag of the
// clinic's other printers of the same purpose first.
std::string insert_printer(tulpor::db::Connection& c, const std::string& clinic,
                           const std::string& author, const nlohmann::json& record);
void save_printer(tulpor::db::Connection& c, const std::string& clinic, const std::string& id,
                  const nlohmann::json& record);
// Marks the printer deleted (and no longer default); false when there was none.
bool delete_printer(tulpor::db::Connection& c, const std::string& clinic, const std::string& id);

}  // namespace tulpor::api::printers
