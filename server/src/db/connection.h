#pragma once
// The store's engine-neutral connection: what every record and store module speaks. One text of
// SQL runs on both engines wherever the dialects agree; the differences live in db/dialect.h and
// in each engine's folder (db/sqlite/, db/postgres/), never in the route code.
//
// Placeholders are '?' on both engines (the PostgreSQL backend numbers them $1, $2, … when it
// prepares the text); binds are 1-based. Column reads convert as SQLite does: an integer column
// read as text gives its digits, a NULL reads as 0 or "".

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tulpor::db {

enum class Engine { Sqlite, Postgres };

// What kind of failure a DbError is, whatever the engine's own code: the callers that react
// (bounded retries, 409 answers, a clear "busy" refusal) look at this, never at engine codes.
enum class ErrorKind {
  Other,
  Constraint,     // unique, foreign key, check or not-null violated
  Busy,           // the store is locked or a lock wait timed out
  Serialization,  // a concurrent transaction won; running the whole transaction again may succeed
  Interrupted,    // Database::interrupt() ended the statement
};

class DbError : public std::runtime_error {
 public:
  DbError(const std::string& what, int code, ErrorKind kind = ErrorKind::Other)
      : std::runtime_error(what), code_(code), kind_(kind) {}
  // The engine's own code (an SQLite result code; for PostgreSQL the SQLSTATE packed into an
  // int). For messages and logs only.
  int code() const { return code_; }
  ErrorKind kind() const { return kind_; }

 private:
  int code_;
  ErrorKind kind_;
};

// Column types as column_type() reports them.
enum class ColumnKind { Integer, Float, Text, Blob, Null };

class StatementBackend;
class ConnectionBackend;

class Statement {
 public:
  explicit Statement(std::unique_ptr<StatementBackend> backend);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind_null(int index);
  // The text, or NULL when there is none.
  Statement& bind_optional(int index, const std::optional<std::string>& text);

  // true while a row is available; false when done. The first step runs the statement.
  bool step();
  // Ready to run again with new binds (binds are kept until rebound).
  void reset();

  std::int64_t column_int(int index) const;  // 0-based, as in SQLite
  std::string column_text(int index) const;
  bool column_is_null(int index) const;
  double column_double(int index) const;
  ColumnKind column_type(int index) const;
  int column_count() const;
  std::string column_name(int index) const;

 private:
  std::unique_ptr<StatementBackend> backend_;
};

class Connection {
 public:
  enum class Mode { ReadWrite, ReadOnly };

  explicit Connection(std::unique_ptr<ConnectionBackend> backend);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Engine engine() const;
  // Runs one or more statements without results and without binds.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  // First column of the first row as text; nullopt when there is no row.
  std::optional<std::string> query_text(std::string_view sql);
  // Rows inserted, updated or deleted by the last INSERT/UPDATE/DELETE that ran here.
  std::int64_t changes() const;
  // Whether a transaction is open on this connection.
  bool in_transaction() const;

  // The engine's own object, for the code of that engine's folder only.
  ConnectionBackend& backend() const { return *backend_; }

 private:
  std::unique_ptr<ConnectionBackend> backend_;
};

// How much a write transaction must be isolated from concurrent ones. SQLite has one writer at a
// time, so every level is serialisable there; on PostgreSQL, Serializable transactions may fail
// with ErrorKind::Serialization and are run again by Database::write (a bounded number of times).
enum class Isolation { ReadCommitted, Serializable };

// Opens a write transaction on construction (SQLite: BEGIN IMMEDIATE); rolled back in the
// destructor unless commit() ran.
class Transaction {
 public:
  explicit Transaction(Connection& connection, Isolation isolation = Isolation::Serializable);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace tulpor::db
