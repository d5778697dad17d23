#pragma once
// What an engine implements behind Connection and Statement (connection.h). Only the engines'
// folders (db/sqlite/, db/postgres/) and connection.cpp see this header's classes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace tulpor::db {

class StatementBackend {
 public:
  virtual ~StatementBackend() = default;
  virtual void bind_text(int index, std::string_view text) = 0;
  virtual void bind_int(int index, std::int64_t value) = 0;
  virtual void bind_null(int index) = 0;
  virtual bool step() = 0;
  virtual void reset() = 0;
  virtual std::int64_t column_int(int index) const = 0;
  virtual std::string column_text(int index) const = 0;
  virtual bool column_is_null(int index) const = 0;
  virtual double column_double(int index) const = 0;
  virtual ColumnKind column_type(int index) const = 0;
  virtual int column_count() const = 0;
  virtual std::string column_name(int index) const = 0;
};

class ConnectionBackend {
 public:
  virtual ~ConnectionBackend() = default;
  virtual Engine engine() const = 0;
  virtual void exec(std::string_view sql) = 0;
  virtual std::unique_ptr<StatementBackend> prepare(std::string_view sql) = 0;
  virtual std::int64_t changes() const = 0;
  virtual bool in_transaction() const = 0;
  // Opens a write transaction at that isolation (the engine's own BEGIN).
  virtual void begin(Isolation isolation) = 0;
  // From now on, statements end with ErrorKind::Interrupted once *flag is true (the flag
  // outlives the connection).
  virtual void watch_interrupt(const std::atomic<bool>* flag) = 0;
  // Ends the statement running now, if any. Thread-safe: called from another thread.
  virtual void interrupt() = 0;

  // For the retry drill (db/retry_drill.h): whether this connection was opened to write, and
  // whether its next commit is the one the drill withholds.
  bool writes = false;
  bool withhold_next_commit = true;
};

}  // namespace tulpor::db
