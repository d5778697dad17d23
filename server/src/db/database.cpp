#include "db/database.h"

#include <string>

namespace tulpor::db {

namespace {

void configure(Connection& c) {
  c.exec("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
  c.exec("PRAGMA foreign_keys = ON");
}

// Virtual machine steps between two looks at the interrupt flag: cheap, and a statement notices
// within a fraction of a millisecond.
constexpr int kInterruptCheckSteps = 1000;

int stop_when_interrupted(void* flag) {
  return static_cast<std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

void Database::watch_interrupt(Connection& c) {
  sqlite3_progress_handler(c.handle(), kInterruptCheckSteps, &stop_when_interrupted, &interrupted_);
}

void Database::interrupt() {
  interrupted_.store(true);
  // sqlite3_interrupt may be called from any thread while the connection is open; the
  // connections live as long as this object.
  sqlite3_interrupt(writer_.handle());
  for (const auto& reader : readers_)
    sqlite3_interrupt(reader->handle());
}

Database::Database(const std::filesystem::path& file, std::span<const Migration> migrations,
                   std::size_t readers)
    : file_(file), writer_(file, Connection::Mode::ReadWrite) {
  configure(writer_);
  watch_interrupt(writer_);
  const auto mode = writer_.query_text("PRAGMA journal_mode = WAL");
  if (!mode || *mode != "wal") {
    throw DbError("cannot switch " + file.string() + " to WAL mode (journal_mode is " +
                      mode.value_or("?") + ")",
                  SQLITE_ERROR);
  }
  // NORMAL is durable across application crashes in WAL mode, and much faster than FULL.
  writer_.exec("PRAGMA synchronous = NORMAL");
  report_ = migrate(writer_, migrations);

  if (readers == 0)
    readers = 1;
  for (std::size_t i = 0; i < readers; ++i) {
    auto reader = std::make_unique<Connection>(file, Connection::Mode::ReadOnly);
    configure(*reader);
    watch_interrupt(*reader);
    idle_.push_back(reader.get());
    readers_.push_back(std::move(reader));
  }
}

void Database::set_change_sink(ChangeSink sink) {
  std::lock_guard lock(writer_mutex_);
  capture_.reset();
  if (sink)
    capture_ = std::make_unique<ChangeCapture>(writer_, std::move(sink));
}

Database::~Database() {
  capture_.reset();
  // Readers first; the last connection to close checkpoints the WAL into the main file.
  readers_.clear();
  try {
    writer_.exec("PRAGMA optimize");
  } catch (...) {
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
