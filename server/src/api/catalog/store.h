#pragma once
// The catalog's rows in the store (migration 0004): reading them as the clinic API serves them,
// inserting, changing with a history entry per change, listing and searching. Every function is
// scoped by clinic and entity key and runs inside the caller's transaction.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/catalog/entities.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::catalog {

struct StoredRow {
  std::string id;
  std::string clinic_id;
  std::string entity;
  nlohmann::json fields;  // the entity's own fields
  std::int64_t version = 1;
  bool is_archived = false;
  std::optional<std::string> archived_at;
  std::optional<std::string> archive_reason;
  std::string created_at;
  std::optional<std::string> created_by;
  std::string updated_at;
  std::optional<std::string> updated_by;
};

// The row as the API serves it: its fields, then id, clinic_id, version, is_archived, the time
// stamps and authors, archived_at and archive_reason, and `name` for entities served with one.
nlohmann::json served(const EntityRules& rules, const StoredRow& row);

std::optional<StoredRow> find_row(tulpor::db::Connection& c, const std::string& clinic_id,
                                  const std::string& entity, const std::string& id);

// Inserts a row of checked fields (version 1); returns it.
StoredRow insert_row(tulpor::db::Connection& c, const EntityRules& rules,
                     const std::string& clinic_id, const std::string& entity,
                     const nlohmann::json& fields, const std::optional<std::string>& author);

enum class Change { Update, Archive, Restore };

// Keeps `before` in the history (with the change, its reason and author) and writes the next
// version: `fields`, archived or not as the change says. Returns the new row.
StoredRow change_row(tulpor::db::Connection& c, const EntityRules& rules, const StoredRow& before,
                     const nlohmann::json& fields, Change change,
                     const std::optional<std::string>& reason,
                     const std::optional<std::string>& author);

struct ListQuery {
  std::string search;                      // folded with fold_for_search; empty: every row
  std::optional<std::string> category_id;  // only rows whose `category_id` is this
  bool include_archived = false;
  std::int64_t page = 1;
  std::int64_t page_size = 50;
};

// { items, total } of the clinic's rows of the entity, in sort_order then display name.
nlohmann::json list_rows(tulpor::db::Connection& c, const EntityRules& rules,
                         const std::string& clinic_id, const std::string& entity,
                         const ListQuery& query);

// The earlier versions of a row, newest first: { version, row, change, reason, replaced_at,
// replaced_by }.
nlohmann::json history_of(tulpor::db::Connection& c, const EntityRules& rules,
                          const std::string& clinic_id, const std::string& row_id,
                          std::int64_t page, std::int64_t page_size);

}  // namespace tulpor::api::catalog
