#pragma once
// The store's operations on the command line: migrate, backup, copy-store (docs/operations.md).
// Each returns the process's exit status and prints its report; errors go to standard error.

#include <filesystem>
#include <ostream>
#include <span>

#include "db/migrations.h"

namespace tulpor::ops {

// `migrate`: what opening the store applied (the versions and names), and the version it is at.
int report_migrations(const tulpor::db::MigrationReport& report,
                      std::span<const tulpor::db::Migration> known, std::ostream& out);

// `backup --to FILE`: an online copy of the SQLite store `store` (docs/operations.md).
int backup_command(const std::filesystem::path& store, const std::filesystem::path& to);

}  // namespace tulpor::ops
