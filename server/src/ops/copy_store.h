#pragma once
// Copies a clinic's SQLite store into another store (a PostgreSQL database when the clinic
// outgrows one machine): the target is migrated to this program's schema, every table is copied
// in foreign-key order in ONE transaction of the target, identity sequences are set past the
// copied ids, and before that transaction commits the row count of every table and the ledger's
// sum per account are compared on both sides. A difference rolls everything back.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tulpor::db {
class Database;
}

namespace tulpor::ops {

class CopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TableCopy {
  std::string table;
  std::int64_t source_rows = 0;
  std::int64_t target_rows = 0;
  // The target's own triggers filled it from the copied rows (a search index), so it was
  // checked, not copied.
  bool filled_by_target = false;
};

struct CopyReport {
  std::vector<TableCopy> tables;           // in the order copied
  std::vector<std::string> not_in_target;  // source tables the target's schema has no twin of
  std::int64_t ledger_accounts = 0;        // (clinic, account) pairs whose sums were compared
  std::int64_t ledger_entries = 0;
};

// Copies everything of `source` (an SQLite store, read in one snapshot) into `target` (already
// migrated, empty: a target that holds any row beyond what its migrations made is refused).
// `target_postgres`: the target is a PostgreSQL database. Throws CopyError on refusal or a
// difference found by the checks (nothing is left in the target then).
CopyReport copy_store(tulpor::db::Database& source, tulpor::db::Database& target,
                      bool target_postgres);

// The report as lines for the console.
std::string report_text(const CopyReport& report);

// `copy-store --from sqlite:FILE --to URL`: opens both stores (migrating them), copies, prints
// the report; the exit status (1: refused or different, 2: a bad URL). The target's URL is
// printed without its password.
int copy_store_command(const std::string& from, const std::string& to);

}  // namespace tulpor::ops
