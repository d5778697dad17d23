/*
 * Carries two store commands for main: printing what a migration run applied, with each version
 * and its name, and writing an SQLite backup while reporting its page count, size and schema
 * version. Each returns the exit status main passes on.
 */
#include "ops/store_commands.h"

#include <iostream>
#include <string>

#include "db/sqlite/backup.h"

namespace tulpor::ops {

namespace {

// Left-pads with zeros to at least four characters: 7 gives "0007", and 12345 is unchanged.
std::string four_digits(std::int64_t version) {
  std::string text = std::to_string(version);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

}  // namespace

// Always returns 0. Each applied version is named from the known list; if several entries match,
// the last one wins, and a version missing from the list prints with an empty name.
int report_migrations(const tulpor::db::MigrationReport& report,
                      std::span<const tulpor::db::Migration> known, std::ostream& out) {
  if (report.applied.empty()) {
    out << "tulpor-server: the store is at schema version " << report.version_after
        << "; nothing to apply" << std::endl;
    return 0;
  }
  out << "tulpor-server: applied " << report.applied.size() << " migration"
      << (report.applied.size() == 1 ? "" : "s") << " (schema version " << report.version_before
      << " to " << report.version_after << "):\n";
  for (const auto version : report.applied) {
    std::string name;
    for (const auto& m : known) {
      if (m.version == version)
        name = std::string(m.name);
    }
    out << "  " << four_digits(version) << " " << name << "\n";
  }
  out << std::flush;
  return 0;
}

// Only a BackupError is handled here, with status 1. Any other exception reaches main's outer
// catch, which also exits with 1.
int backup_command(const std::filesystem::path& store, const std::filesystem::path& to) {
  try {
    const auto report = tulpor::db::sqlite::backup_store(store, to);
    std::cout << "tulpor-server: backup of " << store.string() << " written to " << to.string()
              << ": " << report.pages << " pages, " << report.bytes << " bytes, schema version "
              << report.schema_version << ", integrity check ok" << std::endl;
    return 0;
  } catch (const tulpor::db::sqlite::BackupError& e) {
    std::cerr << "tulpor-server: backup: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace tulpor::ops
