#pragma once
// Change capture on the SQLite writer connection (db/sqlite/change_capture.cpp). SQLite's update
// hook notes which rows of the watched tables a transaction inserted, updated or deleted (the
// pre-update hook, where the library has it, also keeps the row as it was before); the rollback
// hook forgets them and the commit hook keeps them. Once the writer's work has returned and the
// connection is back in autocommit, the committed rows are read back by rowid and handed to a sink
// as JSON records. The sink is whatever wants them (the realtime hub); it must hand the batch off
// and return at once.

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tulpor::db {

class Connection;

enum class ChangeKind { Insert, Update, Delete };
// "INSERT", "UPDATE", "DELETE".
std::string_view change_kind_name(ChangeKind kind);

struct ColumnType {
  std::string name;
  std::string type;  // "int8", "float8" or "text", from the declared type's affinity
};

struct RowChange {
  std::string table;
  ChangeKind kind = ChangeKind::Insert;
  std::shared_ptr<const std::vector<ColumnType>> columns;
  nlohmann::json record;      // the committed row (an object); null for a delete
  nlohmann::json old_record;  // the row before an update or delete; null when not known
  std::chrono::system_clock::time_point committed_at;
};

using ChangeSink = std::function<void(std::vector<RowChange>)>;

struct WatchedTable {
  std::string_view name;
  bool inserts_only;
};

// The only tables whose changes are captured. A table of this list that does not exist (yet)
// simply never fires.
inline constexpr std::array<WatchedTable, 6> kWatchedTables = {{
    {"queues", false},
    {"transactions", false},
    {"pharmacy_sales", false},
    {"expenses", false},
    {"inpatient_stays", false},
    {"emergency_calls", true},
}};

// The entry of kWatchedTables for `name`, or null.
const WatchedTable* watched_table(std::string_view name);

// The columns of watched table `table` in their order; null when it is not watched or does not
// exist.
std::shared_ptr<const std::vector<ColumnType>> watched_columns(Connection& c,
                                                               std::string_view table);

// Rows one commit may report; a bigger commit reports the first ones and a note on stderr.
inline constexpr std::size_t kMaxChangesPerCommit = 10000;

class ChangeCapture {
 public:
  // Installs the hooks on `writer`; the destructor removes them.
  ChangeCapture(Connection& writer, ChangeSink sink);
  ~ChangeCapture();
  ChangeCapture(const ChangeCapture&) = delete;
  ChangeCapture& operator=(const ChangeCapture&) = delete;

  // Called by the writer's owner, with the writer to itself, after each piece of work: when the
  // connection is in autocommit and something committed, reads the rows and calls the sink.
  // Never throws.
  void flush() noexcept;

  // Whether this build keeps the row before an update or delete (the pre-update hook).
  static bool keeps_old_rows();

 private:
  struct Key {
    std::size_t table;
    long long rowid;
    auto operator<=>(const Key&) const = default;
  };
  struct Noted {
    Key key;
    ChangeKind first;
    ChangeKind last;
    bool reinserted = false;  // deleted, then a row with the same rowid inserted
    nlohmann::json old_image;
  };

  static void on_update(void* self, int op, const char* db, const char* table, long long rowid);
  static int on_commit(void* self);
  static void on_rollback(void* self);
  static void on_preupdate(void* self, sqlite3* db, int op, const char* db_name, const char* table,
                           long long old_rowid, long long new_rowid);

  void note(std::size_t table, ChangeKind kind, long long rowid);
  std::optional<nlohmann::json> read_row(std::size_t table, long long rowid);
  void clear_pending();

  Connection& writer_;
  ChangeSink sink_;
  // This transaction's rows in the order first touched, and where each key is in it.
  std::vector<Noted> pending_;
  std::map<Key, std::size_t> pending_index_;
  // Rows before their first update or delete in this transaction (pre-update hook).
  std::map<Key, nlohmann::json> old_images_;
  bool overflowed_ = false;
  // Committed and not yet read back.
  std::vector<Noted> committed_;
  // Per watched table; null for one that does not exist.
  std::array<std::shared_ptr<const std::vector<ColumnType>>, kWatchedTables.size()> columns_{};
};

}  // namespace tulpor::db
