#include "db/database.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "db/backend.h"
#include "db/postgres/change_listener.h"
#include "db/sqlite/sqlite.h"

namespace tulpor::db {

namespace {

Connection open_writer(const DatabaseTarget& target) {
  Connection writer = connect(target, Connection::Mode::ReadWrite);
  if (target.engine == Engine::Sqlite)
    sqlite::use_wal(writer);
  return writer;
}

}  // namespace

Database::Database(const std::filesystem::path& file, std::span<const Migration> migrations,
                   std::size_t readers)
    : Database(sqlite_file(file), migrations, readers) {}

Database::Database(const DatabaseTarget& target, std::span<const Migration> migrations,
                   std::size_t readers)
    : target_(target), writer_(open_writer(target_)) {
  writer_.backend().watch_interrupt(&interrupted_);
  report_ = migrate(writer_, migrations);

  if (readers == 0)
    readers = 1;
  for (std::size_t i = 0; i < readers; ++i) {
    auto reader = std::make_unique<Connection>(connect(target_, Connection::Mode::ReadOnly));
    reader->backend().watch_interrupt(&interrupted_);
    idle_.push_back(reader.get());
    readers_.push_back(std::move(reader));
  }
}

void Database::interrupt() {
  interrupted_.store(true);
  // The connections live as long as this object; interrupt() is safe from any thread.
  writer_.backend().interrupt();
  for (const auto& reader : readers_)
    reader->backend().interrupt();
}

void Database::wait_before_retry(int attempt) {
  // A few milliseconds, doubling with the attempt up to a fifth of a second, at random so that
  // the transactions that collided do not collide again (several instances writing the same
  // counters and shift rows collide often: the waits must outgrow a checkout's own time).
  thread_local std::minstd_rand random{std::random_device{}()};
  std::uniform_int_distribution<int> jitter(1, std::min(4 << std::min(attempt, 6), 200));
  std::this_thread::sleep_for(std::chrono::milliseconds(jitter(random)));
}

void Database::set_change_sink(ChangeSink sink) {
  if (target_.engine == Engine::Postgres) {
    // The trigger of the watched tables notifies every commit of every instance; this instance
    // hears them on a connection of its own (the old listener stops before the new one starts).
    listener_.reset();
    if (sink)
      listener_ = std::make_unique<postgres::ChangeListener>(target_.url, std::move(sink));
    return;
  }
  std::lock_guard lock(writer_mutex_);
  capture_.reset();
  if (sink)
    capture_ = std::make_unique<ChangeCapture>(writer_, std::move(sink));
}

Database::~Database() {
  listener_.reset();
  capture_.reset();
  // Readers first; for SQLite the last connection to close checkpoints the WAL into the file.
  readers_.clear();
  if (target_.engine == Engine::Sqlite) {
    try {
      writer_.exec("PRAGMA optimize");
    } catch (...) {
    }
  }
}

Database::Lease::Lease(Database& d) : db(d) {
  std::unique_lock lock(db.pool_mutex_);
  db.pool_cv_.wait(lock, [&] { return !db.idle_.empty(); });
  connection = db.idle_.back();
  db.idle_.pop_back();
}

Database::Lease::~Lease() {
  {
    std::lock_guard lock(db.pool_mutex_);
    db.idle_.push_back(connection);
  }
  db.pool_cv_.notify_one();
}

}  // namespace tulpor::db
