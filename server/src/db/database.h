#pragma once
// The store: one SQLite file in WAL mode with foreign keys on. One writer connection (callers are
// serialised on it) and a small pool of read-only connections, which WAL lets read while the
// writer writes.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "db/change_capture.h"
#include "db/migrations.h"
#include "db/sqlite.h"

namespace tulpor::db {

inline constexpr int kBusyTimeoutMs = 5000;

class Database {
 public:
  // Opens (creating) the file, sets WAL, applies the migrations, then opens `readers` readers.
  Database(const std::filesystem::path& file, std::span<const Migration> migrations,
           std::size_t readers = 4);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs fn with the writer connection; one caller at a time. Whatever fn committed to the
  // watched tables goes to the change sink when it returns (or throws).
  template <typename Fn>
  auto write(Fn&& fn) {
    std::lock_guard lock(writer_mutex_);
    const FlushChanges flush{capture_.get()};
    return fn(writer_);
  }

  // Where committed changes of the watched tables go (kWatchedTables); an empty function stops
  // the capture. The sink runs on the writing thread with the writer held: it must hand the
  // batch off and return.
  void set_change_sink(ChangeSink sink);

  // Runs fn with a reader connection from the pool (waits when all are busy).
  template <typename Fn>
  auto read(Fn&& fn) {
    Lease lease(*this);
    return fn(*lease.connection);
  }

  // Ends every statement running now, and every longer one started from now on, with
  // SQLITE_INTERRUPT (their callers get a DbError). One way: for a stop that cannot wait any
  // longer for the requests still running. Thread-safe.
  void interrupt();

  const MigrationReport& migration_report() const { return report_; }
  const std::filesystem::path& file() const { return file_; }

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

  void watch_interrupt(Connection& c);

  std::filesystem::path file_;
  std::atomic<bool> interrupted_{false};
  std::mutex writer_mutex_;
  Connection writer_;
  std::unique_ptr<ChangeCapture> capture_;
  MigrationReport report_;

  std::mutex pool_mutex_;
  std::condition_variable pool_cv_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idle_;
};

}  // namespace tulpor::db
