// SQLITE_ENABLE_PREUPDATE_HOOK comes from the build when the linked SQLite has the pre-update hook
// (it must be defined before sqlite3.h is first included, so for this file as a whole).
#include "db/change_capture.h"

#include <sqlite3.h>

#include <exception>
#include <iostream>
#include <utility>

#include "db/sqlite/sqlite.h"

namespace tulpor::db {

namespace {

// Turns the database and table names passed to a hook into a position in kWatchedTables. Only the
// "main" schema counts, so changes in attached or temp databases give no index, and so do null
// names.
std::optional<std::size_t> table_index(const char* db, const char* table) {
  if (!db || !table || std::string_view(db) != "main")
    return std::nullopt;
  for (std::size_t i = 0; i < kWatchedTables.size(); ++i)
    if (kWatchedTables[i].name == table)
      return i;
  return std::nullopt;
}

// Maps a declared SQL type to one of three type names. The copy is uppercased by hand (ASCII
// only), then INT is tested first: "bigint" gives int8, "DOUBLE PRECISION" gives float8, and
// "VARCHAR(20)" or an empty declaration gives text.
std::string type_of_declared(std::string declared) {
  for (char& ch : declared)
    ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  if (declared.find("INT") != std::string::npos)
    return "int8";
  if (declared.find("REAL") != std::string::npos || declared.find("FLOA") != std::string::npos ||
      declared.find("DOUB") != std::string::npos)
    return "float8";
  return "text";
}

#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
// Converts one pre-change column value to JSON. Text is copied using its byte count, so a value
// with an embedded NUL byte is kept whole.
nlohmann::json value_json(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_TEXT:
      return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                         static_cast<std::size_t>(sqlite3_value_bytes(v)));
    default:
      return nullptr;  // NULL, and blobs, which no watched table has
  }
}
#endif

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
  // Reached only for a value outside the three enumerators, which the switch would otherwise fall
  // off.
  return "";
}

// Linear scan; the pointer goes into the static kWatchedTables, and null means the table is not
// watched.
const WatchedTable* watched_table(std::string_view name) {
  for (const auto& t : kWatchedTables)
    if (t.name == name)
      return &t;
  return nullptr;
}

// Orders columns by cid so that a position in the vector matches the column index the pre-update
// hook reads. Gives null for an unwatched table, or one with no columns (a table that does not
// exist). Shared, so every RowChange for the table can point at the same vector.
std::shared_ptr<const std::vector<ColumnType>> watched_columns(Connection& c,
                                                               std::string_view table) {
  if (!watched_table(table))
    return nullptr;
  auto s = c.prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
  s.bind(1, table);
  auto columns = std::make_shared<std::vector<ColumnType>>();
  while (s.step())
    columns->push_back({s.column_text(0), type_of_declared(s.column_text(1))});
  if (columns->empty())
    return nullptr;
  return columns;
}

ChangeCapture::ChangeCapture(Connection& writer, ChangeSink sink)
    : writer_(writer), sink_(std::move(sink)) {
  // The columns are read once here: the hooks may not run statements, and the schema only
  // changes at start-up, before capture begins.
  for (std::size_t i = 0; i < kWatchedTables.size(); ++i)
    columns_[i] = watched_columns(writer_, kWatchedTables[i].name);
  // Each hook gets this object as its user pointer. SQLite keeps one hook of each kind per
  // connection, so these replace any hooks set earlier on the writer.
  sqlite3* db = sqlite::handle(writer_);
  sqlite3_update_hook(db, &ChangeCapture::on_update, this);
  sqlite3_commit_hook(db, &ChangeCapture::on_commit, this);
  sqlite3_rollback_hook(db, &ChangeCapture::on_rollback, this);
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  sqlite3_preupdate_hook(db, &ChangeCapture::on_preupdate, this);
#endif
}

ChangeCapture::~ChangeCapture() {
  // Unhooks everything first, so SQLite never calls into a destroyed object.
  sqlite3* db = sqlite::handle(writer_);
  sqlite3_update_hook(db, nullptr, nullptr);
  sqlite3_commit_hook(db, nullptr, nullptr);
  sqlite3_rollback_hook(db, nullptr, nullptr);
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  sqlite3_preupdate_hook(db, nullptr, nullptr);
#endif
}

// Tells callers whether update and delete changes can carry the row as it was before (old_image).
// This is fixed at build time.
bool ChangeCapture::keeps_old_rows() {
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  return true;
#else
  return false;
#endif
}

// Runs after each row change. Unwatched tables are dropped. A table marked inserts_only records
// only its inserts. Any other op code is ignored.
void ChangeCapture::on_update(void* self, int op, const char* db, const char* table,
                              sqlite3_int64 rowid) {
  const auto index = table_index(db, table);
  if (!index)
    return;
  auto* capture = static_cast<ChangeCapture*>(self);
  switch (op) {
    case SQLITE_INSERT:
      capture->note(*index, ChangeKind::Insert, rowid);
      break;
    case SQLITE_UPDATE:
      if (!kWatchedTables[*index].inserts_only)
        capture->note(*index, ChangeKind::Update, rowid);
      break;
    case SQLITE_DELETE:
      if (!kWatchedTables[*index].inserts_only)
        capture->note(*index, ChangeKind::Delete, rowid);
      break;
    default:
      break;
  }
}

// Runs before each change while the old values can still be read. For updates and deletes on
// watched tables, it keeps one old image per row key until note claims it.
void ChangeCapture::on_preupdate([[maybe_unused]] void* self, [[maybe_unused]] sqlite3* db,
                                 [[maybe_unused]] int op, [[maybe_unused]] const char* db_name,
                                 [[maybe_unused]] const char* table,
                                 [[maybe_unused]] sqlite3_int64 old_rowid,
                                 [[maybe_unused]] sqlite3_int64 new_rowid) {
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  if (op != SQLITE_UPDATE && op != SQLITE_DELETE)
    return;
  const auto index = table_index(db_name, table);
  if (!index || kWatchedTables[*index].inserts_only)
    return;
  auto* capture = static_cast<ChangeCapture*>(self);
  const Key key{*index, old_rowid};
  // Only the row as it was before the transaction first touched it.
  if (capture->pending_index_.contains(key) || capture->old_images_.contains(key) ||
      capture->overflowed_)
    return;
  const auto& columns = capture->columns_[*index];
  const int count = sqlite3_preupdate_count(db);
  // If the column count no longer matches what was read at construction, no image is kept.
  if (!columns || static_cast<std::size_t>(count) != columns->size())
    return;
  nlohmann::json row = nlohmann::json::object();
  for (int i = 0; i < count; ++i) {
    sqlite3_value* v = nullptr;
    // When a value can't be read, the partial row is dropped and the change gets no old image.
    if (sqlite3_preupdate_old(db, i, &v) != SQLITE_OK || !v)
      return;
    row[(*columns)[static_cast<std::size_t>(i)].name] = value_json(v);
  }
  capture->old_images_.emplace(key, std::move(row));
#endif
}

// Moves this transaction's notes to committed_ for flush and resets the per-transaction state. A
// nonzero return would turn the commit into a rollback.
int ChangeCapture::on_commit(void* self) {
  auto* capture = static_cast<ChangeCapture*>(self);
  for (auto& n : capture->pending_)
    capture->committed_.push_back(std::move(n));
  capture->clear_pending();
  return 0;  // let the commit go on
}

void ChangeCapture::on_rollback(void* self) {
  // A rolled-back transaction announces nothing.
  static_cast<ChangeCapture*>(self)->clear_pending();
}

void ChangeCapture::clear_pending() {
  pending_.clear();
  pending_index_.clear();
  old_images_.clear();
  overflowed_ = false;
}

// Merges every change to one row within a transaction into a single entry that keeps the first and
// the last kind. For example, INSERT then UPDATE of row 5 gives first Insert and last Update,
// which flush later announces as one Insert of the current row.
void ChangeCapture::note(std::size_t table, ChangeKind kind, sqlite3_int64 rowid) {
  const Key key{table, rowid};
  if (auto it = pending_index_.find(key); it != pending_index_.end()) {
    Noted& n = pending_[it->second];
    if (n.first == ChangeKind::Delete && kind == ChangeKind::Insert)
      n.reinserted = true;
    n.last = kind;
    return;
  }
  // Caps the number of distinct rows per transaction; the rows beyond the cap are dropped. The
  // warning prints once per transaction because clear_pending resets overflowed_.
  if (pending_.size() >= kMaxChangesPerCommit) {
    if (!overflowed_)
      std::cerr << "tulpor-server: realtime: a transaction changed more than "
                << kMaxChangesPerCommit << " watched rows; only the first are announced"
                << std::endl;
    overflowed_ = true;
    return;
  }
  // Fields in order: key, first kind, last kind, reinserted, old image (null unless the pre-update
  // hook captured one).
  Noted n{key, kind, kind, false, nullptr};
  if (auto old = old_images_.find(key); old != old_images_.end()) {
    n.old_image = std::move(old->second);
    old_images_.erase(old);
  }
  // The index is taken before push_back, so it is the new element's position.
  pending_index_.emplace(key, pending_.size());
  pending_.push_back(std::move(n));
}

// Reads the row as it is now through the writer. Each value's JSON type follows the stored value,
// not the declared type. Gives nullopt when no row has that rowid.
std::optional<nlohmann::json> ChangeCapture::read_row(std::size_t table, sqlite3_int64 rowid) {
  auto s = writer_.prepare("SELECT * FROM \"" + std::string(kWatchedTables[table].name) +
                           "\" WHERE rowid = ?");
  s.bind(1, static_cast<std::int64_t>(rowid));
  if (!s.step())
    return std::nullopt;
  nlohmann::json row = nlohmann::json::object();
  for (int i = 0; i < s.column_count(); ++i) {
    switch (s.column_type(i)) {
      case ColumnKind::Integer:
        row[s.column_name(i)] = s.column_int(i);
        break;
      case ColumnKind::Float:
        row[s.column_name(i)] = s.column_double(i);
        break;
      case ColumnKind::Text:
        row[s.column_name(i)] = s.column_text(i);
        break;
      default:
        row[s.column_name(i)] = nullptr;
        break;
    }
  }
  return row;
}

// Must run outside any transaction (autocommit on), because it runs statements that the hooks may
// not. Each committed note becomes zero, one or two RowChanges, all stamped with one time, and
// they go to the sink in one call. Errors are logged, not thrown.
void ChangeCapture::flush() noexcept {
  if (committed_.empty() || !sqlite3_get_autocommit(sqlite::handle(writer_)))
    return;
  // committed_ is emptied first, so a failing read or sink never replays the same notes.
  std::vector<Noted> noted = std::exchange(committed_, {});
  const auto now = std::chrono::system_clock::now();
  std::vector<RowChange> out;
  try {
    for (auto& n : noted) {
      const auto& columns = columns_[n.key.table];
      if (!columns)
        continue;
      const std::string table(kWatchedTables[n.key.table].name);
      auto row = read_row(n.key.table, n.key.rowid);
      auto change = [&](ChangeKind kind, nlohmann::json record, nlohmann::json old) {
        out.push_back({table, kind, columns, std::move(record), std::move(old), now});
      };
      // A row deleted and then inserted again is told as a Delete with its old image, then an
      // Insert of the current row, unless the last change deleted it again.
      if (n.first == ChangeKind::Delete) {
        if (!n.reinserted) {
          // Still there: the delete was undone with its statement.
          if (!row)
            change(ChangeKind::Delete, nullptr, std::move(n.old_image));
        } else {
          change(ChangeKind::Delete, nullptr, std::move(n.old_image));
          if (row && n.last != ChangeKind::Delete)
            change(ChangeKind::Insert, std::move(*row), nullptr);
        }
        continue;
      }
      // A row first updated and then deleted is told as one Delete. A row first inserted and then
      // deleted never existed outside the transaction.
      if (n.last == ChangeKind::Delete) {
        if (n.first == ChangeKind::Update && !row)
          change(ChangeKind::Delete, nullptr, std::move(n.old_image));
        continue;  // inserted and deleted again: nothing to tell
      }
      if (!row)
        continue;  // gone since (its statement was undone)
      // An update is told once: the current row, and the image from before the transaction's first
      // change.
      if (n.first == ChangeKind::Insert)
        change(ChangeKind::Insert, std::move(*row), nullptr);
      else
        change(ChangeKind::Update, std::move(*row), std::move(n.old_image));
    }
  } catch (const std::exception& e) {
    // Changes built before the failing read are still published below; the notes after it are
    // lost.
    std::cerr << "tulpor-server: realtime: cannot read changed rows: " << e.what() << std::endl;
  }
  if (out.empty() || !sink_)
    return;
  try {
    sink_(std::move(out));
  } catch (const std::exception& e) {
    std::cerr << "tulpor-server: realtime: publishing changes failed: " << e.what() << std::endl;
  }
}

}  // namespace tulpor::db
