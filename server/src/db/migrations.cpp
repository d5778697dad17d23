/*
 * Brings a database's schema up to the program's list of migrations. It first checks that the list
 * is strictly increasing. On PostgreSQL it then takes an advisory lock, creates the bookkeeping
 * table if it is missing and reads the recorded versions. It refuses a database that is newer than
 * the list or whose records do not match it, then applies each missing migration in its own
 * transaction together with its record. The returned report gives the highest version before and
 * after the run and the versions applied.
 */
#include "db/migrations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

namespace tulpor::db {

namespace {

// The version column is the rowid on SQLite (as stored databases already have it) and a BIGINT
// on PostgreSQL; both read as 64-bit integers.
constexpr std::string_view kCreateTableSqlite =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "  version    INTEGER PRIMARY KEY NOT NULL,"
    "  name       TEXT NOT NULL,"
    "  applied_at TEXT NOT NULL)";
// The PostgreSQL form of the same table; the version is a plain BIGINT key, since PostgreSQL has
// no rowid.
constexpr std::string_view kCreateTablePostgres =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "  version    BIGINT PRIMARY KEY NOT NULL,"
    "  name       TEXT NOT NULL,"
    "  applied_at TEXT NOT NULL)";

// Gives error messages a form such as "3 (name)".
std::string label(const Migration& m) {
  return std::to_string(m.version) + " (" + std::string(m.name) + ")";
}

// Now as ISO-8601 UTC text with milliseconds, the store's time stamp form.
std::string utc_now() {
  const auto now = std::chrono::system_clock::now();
  const auto secs = std::chrono::system_clock::to_time_t(now);
  // Milliseconds since the epoch, modulo 1000: 1234 ms past a second gives 234. These become the
  // fractional part that follows the whole seconds from to_time_t.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // gmtime_r fills the caller's struct, so no static buffer is shared between threads.
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

// Holds PostgreSQL's session advisory lock of the migrations while it lives (nothing on SQLite,
// whose writer is one connection behind a file lock).
class MigrationLock {
 public:
  // pg_advisory_lock waits until no other session holds the key, so a second instance blocks here
  // until the first has finished. held_ is set only after the call has returned.
  explicit MigrationLock(Connection& c) : c_(c) {
    if (c_.engine() != Engine::Postgres)
      return;
    c_.prepare("SELECT pg_advisory_lock(?1)").bind(1, kMigrationLockKey).step();
    held_ = true;
  }
  // A destructor must not throw, so a failed unlock is swallowed.
  ~MigrationLock() {
    if (!held_)
      return;
    try {
      c_.prepare("SELECT pg_advisory_unlock(?1)").bind(1, kMigrationLockKey).step();
    } catch (const DbError&) {
      // The lock ends with the session at the latest.
    }
  }
  MigrationLock(const MigrationLock&) = delete;
  MigrationLock& operator=(const MigrationLock&) = delete;

 private:
  Connection& c_;
  bool held_ = false;
};

}  // namespace

MigrationReport migrate(Connection& connection, std::span<const Migration> migrations) {
  // Example: versions 1, 3, 3 fail at the second 3; an empty or one-element list passes.
  for (std::size_t i = 1; i < migrations.size(); ++i) {
    if (migrations[i].version <= migrations[i - 1].version) {
      throw MigrationError("migrations are not in increasing version order at " +
                           label(migrations[i]));
    }
  }

  // The lock comes before the table is created and read, so instances that start together cannot
  // both see a version as missing.
  const MigrationLock lock(connection);
  connection.exec(connection.engine() == Engine::Postgres ? kCreateTablePostgres
                                                          : kCreateTableSqlite);

  // The map is ordered by version, so rbegin() gives the highest recorded version.
  std::map<std::int64_t, std::string> recorded;
  {
    Statement rows =
        connection.prepare("SELECT version, name FROM schema_migrations ORDER BY version");
    while (rows.step())
      recorded.emplace(rows.column_int(0), rows.column_text(1));
  }

  MigrationReport report;
  report.version_before = recorded.empty() ? 0 : recorded.rbegin()->first;
  const std::int64_t known = migrations.empty() ? 0 : migrations.back().version;
  // Example: records up to 16 while the program knows only up to 15 give this error, and nothing
  // is applied.
  if (report.version_before > known) {
    throw MigrationError("the database schema is at version " +
                         std::to_string(report.version_before) +
                         ", newer than this program knows (" + std::to_string(known) +
                         "); use a newer tulpor-server");
  }
  // Every recorded version must also be in the list under the same name; a version missing from
  // the list fails even when it is lower than the list's last one.
  for (const auto& [version, name] : recorded) {
    auto it = std::find_if(migrations.begin(), migrations.end(),
                           [v = version](const Migration& m) { return m.version == v; });
    if (it == migrations.end()) {
      throw MigrationError("the database records migration " + std::to_string(version) + " (" +
                           name + ") that this program does not have");
    }
    if (it->name != name) {
      throw MigrationError("migration " + std::to_string(version) + " is recorded as '" + name +
                           "' but this program calls it '" + std::string(it->name) + "'");
    }
  }

  // Any listed version that is not recorded is applied, including one that falls below
  // version_before.
  for (const Migration& m : migrations) {
    if (recorded.contains(m.version))
      continue;
    try {
      Transaction tx(connection);
      // The migration text and its record run in one transaction, so a failure commits neither of
      // them.
      connection.exec(m.sql);
      connection
          .prepare("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?1, ?2, ?3)")
          .bind(1, m.version)
          .bind(2, m.name)
          .bind(3, utc_now())
          .step();
      tx.commit();
    } catch (const DbError& e) {
      // Only DbError is wrapped with the migration's label; other exceptions pass through
      // unchanged.
      throw MigrationError("migration " + label(m) + " failed: " + e.what());
    }
    report.applied.push_back(m.version);
  }
  // With an empty list and an empty database both versions are 0.
  report.version_after = std::max(report.version_before, known);
  return report;
}

}  // namespace tulpor::db
