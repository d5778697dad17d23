#pragma once
// The postgres_changes bindings of a channel join: `{event, schema, table, filter}` each, as the
// JavaScript client sends them in config.postgres_changes. The join's reply lists them back with
// the id the server gave each one; change messages name the ids they match.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/change_capture.h"
#include "realtime/row_filter.h"

namespace tulpor::realtime {

// The columns of each watched table that exists, by table name.
using TableColumns = std::map<std::string, std::vector<std::string>, std::less<>>;
TableColumns watched_table_columns(db::Connection& c);

struct ChangeBinding {
  std::int64_t id = 0;
  nlohmann::json reply;  // {id, event, schema, table?, filter?}, the values as the client sent
  std::string event;     // "*", "INSERT", "UPDATE" or "DELETE"
  std::string table;     // empty: every watched table
  RowFilter filter;

  // Whether `change` is of this binding's table and event and its row passes the filter (the
  // row after an insert or update, the row before a delete).
  bool wants(const db::RowChange& change) const;
};

struct BindingsParse {
  std::optional<std::vector<ChangeBinding>> bindings;
  std::string error;  // why the join is refused, when bindings is empty
};

// `list` is config.postgres_changes (absent or null: none). `next_id` gives each binding its id.
BindingsParse parse_bindings(const nlohmann::json& list, const TableColumns& columns,
                             const std::function<std::int64_t()>& next_id);

}  // namespace tulpor::realtime
