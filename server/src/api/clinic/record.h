#pragma once
// A clinic's row as the clinic API shows it.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api {

// The short form of /auth/me ({id, name, slug, address, phone, receipt_settings}) or, with
// `settings`, every setting of the clinic as well. nullopt when there is no such clinic.
std::optional<nlohmann::json> clinic_json(tulpor::db::Connection& c, const std::string& clinic_id,
                                          bool settings = false);

}  // namespace tulpor::api
