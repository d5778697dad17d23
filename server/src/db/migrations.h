#pragma once
// Numbered schema migrations. Each one runs in its own transaction together with its row in
// `schema_migrations`, so a failing migration leaves nothing behind; applied ones never run again.
// Each engine has its own text of every migration (server/migrations/NNNN_name.sql for SQLite,
// server/migrations/postgresql/NNNN_name.sql for PostgreSQL), with the same versions and names
// and the same tables and columns.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace tulpor::db {

struct Migration {
  std::int64_t version;   // NNNN of the file name
  std::string_view name;  // the rest of the file name, without ".sql"
  std::string_view sql;
};

class MigrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MigrationReport {
  std::int64_t version_before = 0;  // highest applied version when we started (0: new database)
  std::int64_t version_after = 0;
  std::vector<std::int64_t> applied;  // versions applied by this run, in order
};

// Applies the migrations (sorted by version, unique) that the database has not recorded yet.
// Throws MigrationError when the database records a version this list does not know (the database
// is newer than the program), when a recorded name differs, or when a migration fails.
// On PostgreSQL the whole run holds an advisory lock, so instances starting together on one
// database take turns: the first applies what is missing, the others then find it recorded.
MigrationReport migrate(Connection& connection, std::span<const Migration> migrations);

// The migrations compiled into this program for an engine: server/migrations/*.sql for SQLite,
// server/migrations/postgresql/*.sql for PostgreSQL.
std::span<const Migration> embedded_migrations(Engine engine);

// The advisory lock key migrate() holds on PostgreSQL (the letters "tulpor").
inline constexpr std::int64_t kMigrationLockKey = 0x74756c706f72;

}  // namespace tulpor::db
