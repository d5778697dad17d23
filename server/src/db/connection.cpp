/*
 * Forwards each Statement and Connection call to the engine's backend object, which each owns
 * through a unique_ptr. It adds the Transaction guard and a process-wide retry-drill switch. A
 * Transaction begins through the backend when constructed and rolls back in its destructor unless
 * commit() finished. Under the drill, commit() on a writing connection alternately throws a
 * Serialization error instead of committing, so the caller's retry path runs.
 */
#include "db/connection.h"

#include <atomic>
#include <utility>

#include "db/backend.h"
#include "db/retry_drill.h"

namespace tulpor::db {

Statement::Statement(std::unique_ptr<StatementBackend> backend) : backend_(std::move(backend)) {}
Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, std::string_view text) {
  backend_->bind_text(index, text);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  backend_->bind_int(index, value);
  return *this;
}

Statement& Statement::bind_null(int index) {
  backend_->bind_null(index);
  return *this;
}

// An empty optional binds SQL NULL, so an absent value is never stored as an empty string.
Statement& Statement::bind_optional(int index, const std::optional<std::string>& text) {
  return text ? bind(index, *text) : bind_null(index);
}

bool Statement::step() {
  return backend_->step();
}

void Statement::reset() {
  backend_->reset();
}

std::int64_t Statement::column_int(int index) const {
  return backend_->column_int(index);
}

std::string Statement::column_text(int index) const {
  return backend_->column_text(index);
}

bool Statement::column_is_null(int index) const {
  return backend_->column_is_null(index);
}

double Statement::column_double(int index) const {
  return backend_->column_double(index);
}

ColumnKind Statement::column_type(int index) const {
  return backend_->column_type(index);
}

int Statement::column_count() const {
  return backend_->column_count();
}

std::string Statement::column_name(int index) const {
  return backend_->column_name(index);
}

Connection::Connection(std::unique_ptr<ConnectionBackend> backend) : backend_(std::move(backend)) {}
Connection::~Connection() = default;
Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;

Engine Connection::engine() const {
  return backend_->engine();
}

void Connection::exec(std::string_view sql) {
  backend_->exec(sql);
}

Statement Connection::prepare(std::string_view sql) {
  return Statement(backend_->prepare(sql));
}

// Only the first row's first column is read; a query that yields no row gives nullopt rather than
// an empty string.
std::optional<std::string> Connection::query_text(std::string_view sql) {
  Statement statement = prepare(sql);
  if (!statement.step())
    return std::nullopt;
  return statement.column_text(0);
}

std::int64_t Connection::changes() const {
  return backend_->changes();
}

bool Connection::in_transaction() const {
  return backend_->in_transaction();
}

Transaction::Transaction(Connection& connection, Isolation isolation) : connection_(connection) {
  // If begin throws, no Transaction object exists, so no destructor runs and no ROLLBACK is sent
  // for a transaction that never opened.
  connection_.backend().begin(isolation);
}

Transaction::~Transaction() {
  if (!done_) {
    // Everything is swallowed because a destructor is noexcept by default, and an exception
    // escaping here would end the program.
    try {
      connection_.exec("ROLLBACK");
    } catch (...) {
      // A failed statement may already have ended the transaction; nothing more to undo.
    }
  }
}

namespace {
// Atomic and process-wide, so the switch can be flipped on one thread and read by any thread that
// commits.
std::atomic<bool> g_retry_drill{false};
}  // namespace

void set_retry_drill(bool on) {
  g_retry_drill.store(on);
}

bool retry_drill() {
  return g_retry_drill.load();
}

void Transaction::commit() {
  if (auto& b = connection_.backend(); b.writes && g_retry_drill.load()) {
    // withhold_next_commit starts true and flips on every commit of a writing connection. The
    // first commit flips it to false and throws; the rerun flips it back to true and really
    // commits. So each piece of work commits on its second run.
    b.withhold_next_commit = !b.withhold_next_commit;
    if (!b.withhold_next_commit) {
      // The destructor rolls back; Database::write runs the work again, as after a lost race.
      throw DbError("commit withheld: the work runs again (retry drill)", 0,
                    ErrorKind::Serialization);
    }
  }
  connection_.exec("COMMIT");
  // Set only after COMMIT returns, so a COMMIT that throws still leaves the destructor to roll
  // back.
  done_ = true;
}

}  // namespace tulpor::db
