// What both engines' change capture share: the names of change kinds, the watched tables and
// their columns as the records report them.
#include "db/change_capture.h"

#include <string>

#include "db/connection.h"
#include "db/postgres/change_notifications.h"

namespace tulpor::db {

namespace {

// The column type SQLite's affinity rules give a declared type.
std::string type_of_declared(std::string declared) {
  // Uppercases only ASCII letters, so the substring tests below match any spelling; for example,
  // "bigint" becomes "BIGINT" and gives "int8".
  for (char& ch : declared)
    ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  // The INT test comes first, so a declared type holding both INT and FLOA counts as int8.
  // Anything matching none, including an empty declared type, falls through to text.
  if (declared.find("INT") != std::string::npos)
    return "int8";
  if (declared.find("REAL") != std::string::npos || declared.find("FLOA") != std::string::npos ||
      declared.find("DOUB") != std::string::npos)
    return "float8";
  return "text";
}

}  // namespace

std::string_view change_kind_name(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Insert:
      return "INSERT";
    case ChangeKind::Update:
      return "UPDATE";
    case ChangeKind::Delete:
      return "DELETE";
  }
  // Reached only for a value outside the three enumerators, such as one cast from an integer; it
  // returns an empty name.
  return "";
}

const WatchedTable* watched_table(std::string_view name) {
  for (const auto& t : kWatchedTables)
    if (t.name == name)
      return &t;
  return nullptr;
}

std::shared_ptr<const std::vector<ColumnType>> watched_columns(Connection& c,
                                                               std::string_view table) {
  // Unwatched names return before any query, so only names from kWatchedTables reach either
  // engine's column query.
  if (!watched_table(table))
    return nullptr;
  auto columns = std::make_shared<std::vector<ColumnType>>();
  if (c.engine() == Engine::Postgres) {
    auto s = c.prepare(postgres::columns_query(table));
    while (s.step())
      columns->push_back({s.column_text(0), postgres::column_type_of(s.column_text(1))});
  } else {
    auto s = c.prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    s.bind(1, table);
    while (s.step())
      columns->push_back({s.column_text(0), type_of_declared(s.column_text(1))});
  }
  // A watched table that does not exist yet yields no column rows and is reported as null, not as
  // an empty list.
  if (columns->empty())
    return nullptr;
  return columns;
}

}  // namespace tulpor::db
