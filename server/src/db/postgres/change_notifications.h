#pragma once
// The PostgreSQL side of change capture, without the connection: the payloads that the trigger
// function of the watched tables sends with pg_notify (one per changed row, delivered at commit,
// a transaction's together and in order) turned into the same RowChange records that the SQLite
// capture gives for the same work: one event per row and transaction, the committed row, the row
// before the transaction first touched it, values typed like SQLite's storage classes.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/change_capture.h"

namespace tulpor::db::postgres {

// The channel the trigger function notifies on.
inline constexpr std::string_view kChangeChannel = "tulpor_changes";

// The query listing the columns of watched table `table`: name and type name (pg_type.typname),
// in their order; no row when the table does not exist. A column named rowid (SQLite's implicit
// one, made explicit on PostgreSQL where a list orders by it) is left out, as SQLite's capture
// does not see it. The name comes from kWatchedTables only.
std::string columns_query(std::string_view table);

// The column type the capture reports ("int8", "float8", "text") for a PostgreSQL type name: the
// integer types and boolean (0 or 1 on SQLite) are "int8", the floating and numeric types
// "float8", everything else "text" — as SQLite's affinity of the same declared column gives.
std::string column_type_of(std::string_view type_name);

// Watched table name → its columns (ColumnType::type as the SQLite capture names it).
using TableColumnTypes =
    std::map<std::string, std::shared_ptr<const std::vector<ColumnType>>, std::less<>>;

// Collects notification payloads in the order received and hands out the changes of the
// transactions they complete. Not thread-safe: one listener thread owns it.
class ChangeAssembler {
 public:
  explicit ChangeAssembler(TableColumnTypes columns);

  // One payload. A payload that cannot be read is dropped with a note on stderr.
  void add(std::string_view payload);

  // Whether a transaction's notifications may still be arriving: the last one seen has not sent
  // its end yet.
  bool open() const { return current_.has_value(); }

  // The changes of every transaction known to be complete: ended by its "#end" notification, or
  // followed by another transaction's, and with `all`, the last one too (the caller waited long
  // enough for its end). A transaction still waiting for parts of a long payload is kept back.
  std::vector<RowChange> take(bool all, std::chrono::system_clock::time_point now);

 private:
  struct Event {
    std::size_t table;  // index into kWatchedTables
    char op;            // 'I', 'U', 'D'
    nlohmann::json row;
    nlohmann::json old_row;
  };
  struct Transaction {
    std::int64_t xid = 0;
    std::vector<Event> events;
    std::int64_t changes = 0;  // change notifications read whole
    // Long payloads being joined, by change number: the parts so far and how many there are.
    std::map<std::int64_t, std::pair<std::vector<std::string>, std::size_t>> parts;
  };

  void add_body(std::string_view body);
  void add_part(std::string_view payload);
  void add_end(std::string_view payload);
  Transaction& transaction(std::int64_t xid);
  void close_current();
  void merge(Transaction& tx, std::chrono::system_clock::time_point now,
             std::vector<RowChange>& out) const;
  nlohmann::json typed_row(std::size_t table, const nlohmann::json& row) const;

  std::array<std::shared_ptr<const std::vector<ColumnType>>, kWatchedTables.size()> columns_{};
  std::optional<Transaction> current_;
  std::vector<Transaction> complete_;
};

}  // namespace tulpor::db::postgres
