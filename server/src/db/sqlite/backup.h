#pragma once
// An online copy of an SQLite store through SQLite's backup API: the copy is one consistent
// moment of the store while servers keep writing to it (WAL lets the copy read beside them).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tulpor::db::sqlite {

class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BackupReport {
  std::int64_t pages = 0;
  std::int64_t bytes = 0;
  std::int64_t schema_version = 0;  // the highest migration recorded in the copy
};

// Copies the store `source` (which must exist; it is not migrated or changed) to `target`, which
// must not exist. The copy is written beside `target` and renamed into place only once SQLite's
// integrity check found it whole, so `target` is never half a copy. Throws BackupError.
BackupReport backup_store(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace tulpor::db::sqlite
