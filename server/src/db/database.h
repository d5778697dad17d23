#pragma once
// The store, on either engine (database_url.h). One writer connection (callers are serialised on
// it) and a small pool of readers:
// - SQLite: one file in WAL mode with foreign keys on; the readers are read-only connections,
//   which WAL lets read while the writer writes.
// - PostgreSQL: the readers are connections whose transactions are read only; the writer's
//   serialisable transactions may lose to another instance's and are then run again by write().

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "db/change_capture.h"
#include "db/connection.h"
#include "db/database_url.h"
#include "db/migrations.h"

namespace tulpor::db {

namespace postgres {
class ChangeListener;
}

// How often write() runs a piece of work that lost to a concurrent transaction
// (ErrorKind::Serialization) before it gives up with that error.
inline constexpr int kWriteAttempts = 12;

class Database {
 public:
  // Opens (creating an SQLite file) the store, applies the migrations, then opens `readers`
  // readers. Throws DbError, or MigrationError.
  Database(const DatabaseTarget& target, std::span<const Migration> migrations,
           std::size_t readers = 4);
  // The SQLite file `file`.
  Database(const std::filesystem::path& file, std::span<const Migration> migrations,
           std::size_t readers = 4);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs fn with the writer connection; one caller at a time. Whatever fn committed to the
  // watched tables goes to the change sink when it returns (or throws).
  //
  // When fn fails with ErrorKind::Serialization (a concurrent transaction won; PostgreSQL only)
  // it runs again, after a short random wait, up to kWriteAttempts times in all; then that error
  // goes to the caller. So fn must have no effect outside its transaction before it commits
  // (nothing printed, published or sent), and must open its transaction itself.
  template <typename Fn>
  auto write(Fn&& fn) {
    std::lock_guard lock(writer_mutex_);
    for (int attempt = 1;; ++attempt) {
      try {
        const FlushChanges flush{capture_.get()};
        return fn(writer_);
      } catch (const DbError& e) {
        if (e.kind() != ErrorKind::Serialization || attempt >= kWriteAttempts)
          throw;
        ++write_retries_;
        wait_before_retry(attempt);
      }
    }
  }

  // Where committed changes of the watched tables go (kWatchedTables); an empty function stops
  // the capture. It must hand the batch off and return: on SQLite it runs on the writing thread
  // with the writer held; on PostgreSQL on the thread of this instance's LISTEN connection
  // (db/postgres/change_listener.h), which hears the commits of every instance.
  void set_change_sink(ChangeSink sink);

  // Runs fn with a reader connection from the pool (waits when all are busy).
  template <typename Fn>
  auto read(Fn&& fn) {
    Lease lease(*this);
    return fn(*lease.connection);
  }

  // Ends every statement running now, and every longer one started from now on, with
  // ErrorKind::Interrupted (their callers get a DbError). One way: for a stop that cannot wait
  // any longer for the requests still running. Thread-safe.
  void interrupt();

  Engine engine() const { return target_.engine; }
  const DatabaseTarget& target() const { return target_; }
  const MigrationReport& migration_report() const { return report_; }
  // Pieces of work run again by write() since the start (for tests and figures).
  std::uint64_t write_retries() const { return write_retries_.load(); }

 private:
  struct FlushChanges {
    ChangeCapture* capture;
    ~FlushChanges() {
      if (capture)
        capture->flush();
    }
  };

  struct Lease {
    explicit Lease(Database& db);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Database& db;
    Connection* connection;
  };

  static void wait_before_retry(int attempt);

  DatabaseTarget target_;
  std::atomic<bool> interrupted_{false};
  std::atomic<std::uint64_t> write_retries_{0};
  std::mutex writer_mutex_;
  Connection writer_;
  std::unique_ptr<ChangeCapture> capture_;
  std::unique_ptr<postgres::ChangeListener> listener_;
  MigrationReport report_;

  std::mutex pool_mutex_;
  std::condition_variable pool_cv_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idle_;
};

}  // namespace tulpor::db
