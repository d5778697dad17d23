/*
 * Gives the money tests their setup and their ledger checks. Operators and patients are made
 * through the clinic's HTTP routes as the clinic_admin and receptionist roles. The ledger checks
 * read the server's store on its data folder directly. all_entries reads every entry in id order,
 * balances folds those rows into per-account sums, and only execute opens the store read-write.
 */
#include "money_helpers.h"

#include <gtest/gtest.h>

#include "test_database.h"

namespace tulpor::testing::clinic {

using boost::beast::http::verb;
using tulpor::db::Connection;

std::string make_operator(const DemoClinic& clinic, const std::string& name,
                          const std::string& pin) {
  const auto r = clinic.as("clinic_admin", verb::post, "/api/v1/shift-operators",
                           {{"full_name", name}, {"pin", pin}, {"role", "cashier"}});
  EXPECT_EQ(r.status, 201u) << r.body;
  // value gives an empty id when the answer has none, so a failed creation shows up as the EXPECT
  // failure and the caller gets an empty string instead of an exception.
  return r.body.value("id", "");
}

std::string make_patient(const DemoClinic& clinic, const std::string& name) {
  const auto r = clinic.as("receptionist", verb::post, "/api/v1/patients", {{"full_name", name}});
  EXPECT_EQ(r.status, 201u) << r.body;
  return r.body.value("id", "");
}

std::vector<EntryRow> all_entries(const std::filesystem::path& data_dir) {
  auto c = open_store(data_dir);
  auto s = c.prepare("SELECT id, posting_id, account, amount_uzs FROM ledger_entries ORDER BY id");
  std::vector<EntryRow> out;
  while (s.step())
    out.push_back({s.column_int(0), s.column_text(1), s.column_text(2), s.column_int(3)});
  return out;
}

std::vector<std::string> unbalanced_postings(const std::filesystem::path& data_dir) {
  auto c = open_store(data_dir);
  // The left join keeps a posting that has no entries at all: its count is zero and coalesce turns
  // its null sum into zero, so the posting is listed for having fewer than two entries.
  auto s = c.prepare(
      "SELECT p.id FROM ledger_postings p LEFT JOIN ledger_entries e ON e.posting_id = p.id "
      "GROUP BY p.id HAVING count(e.id) < 2 OR coalesce(sum(e.amount_uzs), 0) <> 0");
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.column_text(0));
  return out;
}

std::map<std::string, std::int64_t> balances(const std::filesystem::path& data_dir) {
  std::map<std::string, std::int64_t> out;
  for (const auto& e : all_entries(data_dir))
    out[e.account] += e.amount_uzs;
  return out;
}

void execute(const std::filesystem::path& data_dir, const std::string& sql) {
  auto c = open_store(data_dir, Connection::Mode::ReadWrite);
  c.exec(sql);
}

}  // namespace tulpor::testing::clinic
