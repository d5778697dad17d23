#include "db/migrations.h"

#include <algorithm>
#include <map>

namespace tulpor::db {

namespace {

constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "  version    INTEGER PRIMARY KEY NOT NULL,"
    "  name       TEXT NOT NULL,"
    "  applied_at TEXT NOT NULL)";

std::string label(const Migration& m) {
  return std::to_string(m.version) + " (" + std::string(m.name) + ")";
}

}  // namespace

MigrationReport migrate(Connection& connection, std::span<const Migration> migrations) {
  for (std::size_t i = 1; i < migrations.size(); ++i) {
    if (migrations[i].version <= migrations[i - 1].version) {
      throw MigrationError("migrations are not in increasing version order at " +
                           label(migrations[i]));
    }
  }

  connection.exec(kCreateTable);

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
  if (report.version_before > known) {
    throw MigrationError("the database schema is at version " +
                         std::to_string(report.version_before) +
                         ", newer than this program knows (" + std::to_string(known) +
                         "); use a newer tulpor-server");
  }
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

  for (const Migration& m : migrations) {
    if (recorded.contains(m.version))
      continue;
    try {
      Transaction tx(connection);
      connection.exec(m.sql);
      connection
          .prepare(
              "INSERT INTO schema_migrations (version, name, applied_at) "
              "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))")
          .bind(1, m.version)
          .bind(2, m.name)
          .step();
      tx.commit();
    } catch (const DbError& e) {
      throw MigrationError("migration " + label(m) + " failed: " + e.what());
    }
    report.applied.push_back(m.version);
  }
  report.version_after = std::max(report.version_before, known);
  return report;
}

}  // namespace tulpor::db
