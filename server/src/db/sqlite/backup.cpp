/*
 * Makes an online copy of an SQLite store in three stages. First, the backup API copies every page
 * into a ".partial" file beside the target. Next, the copy is checked with integrity_check and its
 * schema version is read. Last, it is fsynced, renamed to the target name, and the directory is
 * fsynced. Any failure before the rename deletes the partial file and its -wal and -shm side
 * files. Both handles are unique_ptrs, so every throw closes them.
 */
#include "db/sqlite/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <system_error>

namespace tulpor::db::sqlite {

namespace fs = std::filesystem;

namespace {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;

DbHandle open(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // The handle is wrapped before rc is checked, so a handle returned with a failed open is still
  // closed when the exception leaves.
  DbHandle db(raw);
  if (rc != SQLITE_OK) {
    throw BackupError("cannot open " + file.string() + ": " +
                      (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  // Both databases wait up to 5000 ms on a lock before reporting busy.
  sqlite3_busy_timeout(db.get(), 5000);
  return db;
}

// The first column of the first row of `sql` as text.
std::string single_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
    throw BackupError(std::string("cannot read the copy: ") + sqlite3_errmsg(db));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> s(raw, sqlite3_finalize);
  // No row gives an empty string, which the caller reads as schema version 0.
  if (sqlite3_step(s.get()) != SQLITE_ROW)
    return {};
  const auto* text = sqlite3_column_text(s.get(), 0);
  return text ? reinterpret_cast<const char*>(text) : "";
}

void sync_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // The descriptor is closed on both paths; a failed open or fsync throws.
  if (fd < 0 || ::fsync(fd) != 0) {
    if (fd >= 0)
      ::close(fd);
    throw BackupError("cannot write " + file.string() + " to disk");
  }
  ::close(fd);
}

}  // namespace

BackupReport backup_store(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec))
    throw BackupError("no store at " + source.string());
  if (fs::exists(target, ec))
    throw BackupError(target.string() + " exists already; a backup never replaces a file");
  const fs::path partial = target.string() + ".partial";
  // Any leftover .partial file is removed first, so the copy starts from an empty file.
  fs::remove(partial, ec);

  BackupReport report;
  try {
    // Read-write without create, so that SQLite may use the store's WAL index as any reader
    // does; nothing is written to it.
    const DbHandle from = open(source, SQLITE_OPEN_READWRITE);
    const DbHandle to = open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
      throw BackupError(std::string("cannot start the backup: ") + sqlite3_errmsg(to.get()));
    // All pages in one step: one read transaction, so one consistent moment of the store, and
    // writers of the store carry on meanwhile (WAL).
    int rc = SQLITE_OK;
    // A step of -1 copies all remaining pages at once. BUSY or LOCKED is retried up to 50 times,
    // 100 ms apart.
    for (int tries = 0; tries < 50; ++tries) {
      rc = sqlite3_backup_step(backup, -1);
      if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        break;
      sqlite3_sleep(100);
    }
    // The page count is read before finish frees the backup object.
    report.pages = sqlite3_backup_pagecount(backup);
    const int finished = sqlite3_backup_finish(backup);
    // Step must have reached DONE and finish must report OK. The step's error is reported first,
    // since it is the cause.
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
      throw BackupError(std::string("the backup failed: ") +
                        sqlite3_errstr(rc != SQLITE_DONE ? rc : finished));
    }
    const std::string check = single_text(to.get(), "PRAGMA integrity_check");
    if (check != "ok")
      throw BackupError("the copy failed SQLite's integrity check: " + check);
    const std::string version =
        single_text(to.get(), "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    report.schema_version = version.empty() ? 0 : std::stoll(version);
  } catch (...) {
    // The error code absorbs files that do not exist, so cleanup never throws over the original
    // exception.
    fs::remove(partial, ec);
    fs::remove(partial.string() + "-wal", ec);
    fs::remove(partial.string() + "-shm", ec);
    throw;
  }
  // The connections are closed: the copy stands whole in its one file.
  sync_file(partial);
  report.bytes = static_cast<std::int64_t>(fs::file_size(partial, ec));
  // The partial file sits in the target's directory, so the rename is atomic and the target
  // appears whole or not at all.
  fs::rename(partial, target, ec);
  if (ec)
    throw BackupError("cannot name the copy " + target.string() + ": " + ec.message());
  // Fsyncing the directory makes the rename itself durable; an empty parent means the current
  // directory.
  sync_file(target.parent_path().empty() ? fs::path(".") : target.parent_path());
  return report;
}

}  // namespace tulpor::db::sqlite
