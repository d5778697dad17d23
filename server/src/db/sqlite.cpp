/*
 * Wraps the SQLite C API in move-only RAII types. Connection owns a sqlite3 handle, opened with
 * extended result codes and the search_fold SQL function registered. Statement owns a prepared
 * statement and keeps the connection's handle only to read error messages. Transaction pairs BEGIN
 * IMMEDIATE with either commit() or a rollback in its destructor. Every failing call throws
 * DbError with SQLite's result code.
 */
#include "db/sqlite.h"

#include <utility>

#include "db/search_fold.h"

namespace tulpor::db {

namespace {

// Prefers the connection's own message, which names the specific failure, over the generic text
// for the code; db may be null.
[[noreturn]] void fail(sqlite3* db, int rc, std::string_view context) {
  std::string message(context);
  message += ": ";
  message += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw DbError(message, rc);
}

// SQLite takes byte lengths as int. Anything over INT32_MAX is refused with SQLITE_TOOBIG before
// the cast could wrap.
int to_int(std::size_t n) {
  if (n > static_cast<std::size_t>(INT32_MAX))
    throw DbError("SQL text too long", SQLITE_TOOBIG);
  return static_cast<int>(n);
}

}  // namespace

Connection::Connection(const std::filesystem::path& file, Mode mode) {
  // NOMUTEX means SQLite does not serialise calls on this connection, so one thread at a time must
  // use it. ReadOnly never creates a missing file.
  const int flags =
      (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
      SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = "cannot open database " + file.string() + ": ";
    // On failure, sqlite3_open_v2 may still return a handle that holds the message. The message is
    // read before the handle is closed; closing a null handle is a no-op.
    message += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DbError(message, rc);
  }
  // With extended codes on, DbError::code can tell, for example, a unique violation from other
  // constraint failures.
  sqlite3_extended_result_codes(db_, 1);
  register_search_fold(db_);
}

Connection::~Connection() {
  if (db_)
    sqlite3_close_v2(db_);
}

// Leaves the source with a null handle, so its destructor closes nothing.
Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // The self-move check keeps the connection from closing its own handle.
  if (this != &other) {
    if (db_)
      sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

void Connection::exec(std::string_view sql) {
  // sqlite3_exec needs a NUL-terminated string, which a string_view does not promise.
  const std::string text(sql);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    // The message SQLite allocated is copied, then freed with sqlite3_free before the throw.
    sqlite3_free(error);
    throw DbError(message, rc);
  }
}

Statement Connection::prepare(std::string_view sql) {
  return Statement(db_, sql);
}

std::optional<std::string> Connection::query_text(std::string_view sql) {
  Statement statement = prepare(sql);
  // No row gives nullopt. A NULL in the first column gives an empty string, the same as ''.
  if (!statement.step())
    return std::nullopt;
  return statement.column_text(0);
}

std::string Connection::error_message() const {
  return db_ ? sqlite3_errmsg(db_) : "";
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Passing the length lets the SQL lack a terminator. Only the first statement in the text is
  // compiled.
  const int rc = sqlite3_prepare_v2(db_, sql.data(), to_int(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK)
    fail(db_, rc, "prepare");
  // SQL that holds only whitespace or comments prepares with SQLITE_OK but yields no statement.
  if (!stmt_)
    throw DbError("empty SQL statement", SQLITE_MISUSE);
}

Statement::~Statement() {
  if (stmt_)
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::bind(int index, std::string_view text) {
  // An empty view may have no data pointer, which SQLite would store as NULL; it is ''.
  const char* data = text.data() ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die once bind returns.
  const int rc = sqlite3_bind_text(stmt_, index, data, to_int(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK)
    fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK)
    fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::bind_null(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK)
    fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::bind_optional(int index, const std::optional<std::string>& text) {
  return text ? bind(index, *text) : bind_null(index);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW)
    return true;
  if (rc == SQLITE_DONE)
    return false;
  fail(db_, rc, "step");
}

void Statement::reset() {
  // Reset's return value is ignored, since step already threw that error; clearing the bindings
  // stops old values from leaking into the next run.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::column_int(int index) const {
  return sqlite3_column_int64(stmt_, index);
}

std::string Statement::column_text(int index) const {
  const auto* text = sqlite3_column_text(stmt_, index);
  if (!text)
    return {};
  // The byte count is read after the text pointer, as SQLite requires, so the length matches the
  // converted text.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

bool Statement::column_is_null(int index) const {
  return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

double Statement::column_double(int index) const {
  return sqlite3_column_double(stmt_, index);
}

int Statement::column_type(int index) const {
  return sqlite3_column_type(stmt_, index);
}

int Statement::column_count() const {
  return sqlite3_column_count(stmt_);
}

std::string Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name ? name : "";
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock at BEGIN rather than at the first write.
  connection_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      // A destructor must not throw, so any rollback error is swallowed.
      connection_.exec("ROLLBACK");
    } catch (...) {
      // A failed statement may already have ended the transaction; nothing more to undo.
    }
  }
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  // done_ is set only after COMMIT succeeds, so a failed COMMIT still gets a ROLLBACK attempt from
  // the destructor.
  done_ = true;
}

}  // namespace tulpor::db
