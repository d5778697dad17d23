#pragma once
// The journal's read-outs besides the feed: the period's summary and the sources' layout.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::journal {

// Figures of [from, to] from the ledger: revenue (net of refunds and reversals), refunds,
// expenses, profit, and the figures of modules that do not exist yet as 0.
nlohmann::json summary(tulpor::db::Connection& c, const std::string& clinic_id,
                       const std::string& from, const std::string& to,
                       const std::optional<std::string>& register_);

// The effective layout rows (defaults merged with the clinic's overrides; a locked field keeps
// its default), ordered by sort_order.
nlohmann::json effective_layout(tulpor::db::Connection& c, const std::string& clinic_id);

// The clinic's overrides as stored.
nlohmann::json layout_overrides(tulpor::db::Connection& c, const std::string& clinic_id);

// Writes the override of `body` (checked here; 422 naming a bad or locked field); returns it.
nlohmann::json upsert_layout_override(tulpor::db::Connection& c, const std::string& clinic_id,
                                      const nlohmann::json& body);

// Removes the clinic's override of a source; false when there was none.
bool delete_layout_override(tulpor::db::Connection& c, const std::string& clinic_id,
                            const std::string& source_key);

}  // namespace tulpor::api::journal
