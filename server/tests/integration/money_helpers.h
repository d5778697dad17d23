#pragma once
// Helpers of the money tests: operators and patients made over HTTP, and the ledger's
// invariants read straight from the server's SQLite file (WAL lets a reader in beside it).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo_clinic.h"

namespace tulpor::testing::clinic {

// A shift operator of the demo clinic with `pin`; its id.
std::string make_operator(const DemoClinic& clinic, const std::string& name,
                          const std::string& pin);
// A patient of the demo clinic; its id.
std::string make_patient(const DemoClinic& clinic, const std::string& name);

struct EntryRow {
  std::int64_t id;
  std::string posting_id;
  std::string account;
  std::int64_t amount_uzs;
  bool operator==(const EntryRow&) const = default;
};

// The store's file in a data folder.
std::filesystem::path store_file(const std::filesystem::path& data_dir);
// Every ledger entry, by id.
std::vector<EntryRow> all_entries(const std::filesystem::path& db_file);
// Postings whose entries do not sum to zero or that have fewer than two entries.
std::vector<std::string> unbalanced_postings(const std::filesystem::path& db_file);
// Balance of every account (all clinics), recomputed from the entries.
std::map<std::string, std::int64_t> balances(const std::filesystem::path& db_file);
// Runs one statement with a read-write connection (for refusal checks and seeding).
void execute(const std::filesystem::path& db_file, const std::string& sql);

}  // namespace tulpor::testing::clinic
