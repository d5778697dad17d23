#pragma once
// Helpers of the money tests: operators and patients made over HTTP, and the ledger's
// invariants read straight from the store of the server on a data folder (open_store).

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

// Every ledger entry, by id.
std::vector<EntryRow> all_entries(const std::filesystem::path& data_dir);
// Postings whose entries do not sum to zero or that have fewer than two entries.
std::vector<std::string> unbalanced_postings(const std::filesystem::path& data_dir);
// Balance of every account (all clinics), recomputed from the entries.
std::map<std::string, std::int64_t> balances(const std::filesystem::path& data_dir);
// Runs one statement with a read-write connection (for refusal checks and seeding).
void execute(const std::filesystem::path& data_dir, const std::string& sql);

}  // namespace tulpor::testing::clinic
