/*
 * Implements the engine-neutral connection and statement backends on SQLite. open() wraps a
 * SqliteConnection in a Connection and sets the busy timeout and foreign-key enforcement, which
 * are per-connection settings. Statements it prepares are SqliteStatement objects. Failures are
 * mapped to an ErrorKind by their primary result code, so callers can tell constraint, busy and
 * interrupted failures apart. A running statement can be stopped in two ways: a progress handler
 * that polls a shared atomic flag, or sqlite3_interrupt called from another thread.
 */
#include "db/backend.h"

#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <stdexcept>
#include <string>
#include <utility>

#include "db/sqlite/search_fold_function.h"
#include "db/sqlite/sqlite.h"

namespace tulpor::db::sqlite {

namespace {

ErrorKind kind_of(int rc) {
  // Masking keeps the primary code. SQLITE_CONSTRAINT_UNIQUE (2067) becomes 19 (SQLITE_CONSTRAINT)
  // and so maps to Constraint.
  switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
      return ErrorKind::Constraint;
    case SQLITE_BUSY:
    // A LOCKED table is treated like a busy database, as another wait-and-retry case.
    case SQLITE_LOCKED:
      return ErrorKind::Busy;
    case SQLITE_INTERRUPT:
      return ErrorKind::Interrupted;
    default:
      return ErrorKind::Other;
  }
}

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view context) {
  std::string message(context);
  message += ": ";
  message += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw DbError(message, rc, kind_of(rc));
}

int to_int(std::size_t n) {
  // INT_MAX is SQLite's limit for byte lengths; longer text is refused before the cast could wrap.
  if (n > static_cast<std::size_t>(INT_MAX))
    throw DbError("SQL text too long", SQLITE_TOOBIG);
  return static_cast<int>(n);
}

// Virtual machine steps between two looks at the interrupt flag: cheap, and a statement notices
// within a fraction of a millisecond.
constexpr int kInterruptCheckSteps = 1000;

// A nonzero return makes SQLite abort the statement with SQLITE_INTERRUPT, which kind_of maps to
// Interrupted. Relaxed ordering is enough because only the flag itself is read.
int stop_when_interrupted(void* flag) {
  return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

class SqliteStatement final : public StatementBackend {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db_, sql.data(), to_int(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
      fail(db_, rc, "prepare");
    if (!stmt_)
      throw DbError("empty SQL statement", SQLITE_MISUSE);
  }
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void bind_text(int index, std::string_view text) override {
    // An empty view may have no data pointer, which SQLite would store as NULL; it is ''.
    const char* data = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT copies the bytes, so the caller's buffer need not outlive the call.
    check(sqlite3_bind_text(stmt_, index, data, to_int(text.size()), SQLITE_TRANSIENT));
  }
  void bind_int(int index, std::int64_t value) override {
    check(sqlite3_bind_int64(stmt_, index, value));
  }
  void bind_null(int index) override { check(sqlite3_bind_null(stmt_, index)); }

  bool step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
      return true;
    if (rc == SQLITE_DONE)
      return false;
    fail(db_, rc, "step");
  }
  void reset() override {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  std::int64_t column_int(int index) const override { return sqlite3_column_int64(stmt_, index); }
  std::string column_text(int index) const override {
    const auto* text = sqlite3_column_text(stmt_, index);
    if (!text)
      return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
  }
  bool column_is_null(int index) const override {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
  }
  double column_double(int index) const override { return sqlite3_column_double(stmt_, index); }
  // Any code not listed, including SQLITE_NULL, maps to Null.
  ColumnKind column_type(int index) const override {
    switch (sqlite3_column_type(stmt_, index)) {
      case SQLITE_INTEGER:
        return ColumnKind::Integer;
      case SQLITE_FLOAT:
        return ColumnKind::Float;
      case SQLITE_TEXT:
        return ColumnKind::Text;
      case SQLITE_BLOB:
        return ColumnKind::Blob;
      default:
        return ColumnKind::Null;
    }
  }
  int column_count() const override { return sqlite3_column_count(stmt_); }
  std::string column_name(int index) const override {
    const char* name = sqlite3_column_name(stmt_, index);
    return name ? name : "";
  }

 private:
  // Labels every bind failure "bind", with SQLite's message.
  void check(int rc) {
    if (rc != SQLITE_OK)
      fail(db_, rc, "bind");
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteConnection final : public ConnectionBackend {
 public:
  SqliteConnection(const std::filesystem::path& file, Connection::Mode mode) {
    const int flags =
        (mode == Connection::Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                            : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      std::string message = "cannot open database " + file.string() + ": ";
      message += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw DbError(message, rc, kind_of(rc));
    }
    // Extended codes reach DbError; kind_of masks them back to primary codes.
    sqlite3_extended_result_codes(db_, 1);
    register_search_fold(db_);
  }
  ~SqliteConnection() override { sqlite3_close_v2(db_); }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  Engine engine() const override { return Engine::Sqlite; }

  void exec(std::string_view sql) override {
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      std::string message = error ? error : sqlite3_errstr(rc);
      sqlite3_free(error);
      throw DbError(message, rc, kind_of(rc));
    }
  }
  std::unique_ptr<StatementBackend> prepare(std::string_view sql) override {
    return std::make_unique<SqliteStatement>(db_, sql);
  }
  // Counts rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
  std::int64_t changes() const override { return sqlite3_changes64(db_); }
  // Autocommit is off while any transaction is open, including one a failed statement left open.
  bool in_transaction() const override { return sqlite3_get_autocommit(db_) == 0; }
  // One writer at a time: every transaction is serialisable; IMMEDIATE takes the write lock at
  // once, so a transaction never fails half way for want of it.
  void begin(Isolation) override { exec("BEGIN IMMEDIATE"); }
  void watch_interrupt(const std::atomic<bool>* flag) override {
    // SQLite calls the handler every kInterruptCheckSteps steps with this pointer, so the flag
    // must outlive the registration. The const_cast exists only because the API takes void*; the
    // handler only loads the flag.
    sqlite3_progress_handler(db_, kInterruptCheckSteps, &stop_when_interrupted,
                             const_cast<std::atomic<bool>*>(flag));
  }
  // sqlite3_interrupt may be called from any thread while the connection is open.
  void interrupt() override { sqlite3_interrupt(db_); }

  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

Connection open(const std::filesystem::path& file, Connection::Mode mode) {
  Connection c(std::make_unique<SqliteConnection>(file, mode));
  c.exec("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
  c.exec("PRAGMA foreign_keys = ON");
  return c;
}

void use_wal(Connection& writer) {
  const auto mode = writer.query_text("PRAGMA journal_mode = WAL");
  if (!mode || *mode != "wal") {
    throw DbError(
        "cannot switch the database to WAL mode (journal_mode is " + mode.value_or("?") + ")",
        SQLITE_ERROR);
  }
  // NORMAL is durable across application crashes in WAL mode, and much faster than FULL.
  writer.exec("PRAGMA synchronous = NORMAL");
}

sqlite3* handle(Connection& connection) {
  // The cast fails for any other engine's backend, and that misuse throws logic_error.
  auto* backend = dynamic_cast<SqliteConnection*>(&connection.backend());
  if (!backend)
    throw std::logic_error("not an SQLite connection");
  return backend->db();
}

}  // namespace tulpor::db::sqlite
