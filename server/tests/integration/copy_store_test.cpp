// `copy-store` through the real binary: a demo clinic with real checkouts copied from its SQLite
// store into a new store of each engine (PostgreSQL when the test cluster is there), checked row
// for row and against the ledger the test booked itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>

#include "auth/secret_file.h"
#include "db/connection.h"
#include "db/database_url.h"
#include "ledger_book.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;
namespace fs = std::filesystem;

// The URL of a new, empty PostgreSQL database on the run's test cluster; empty when the run has
// no cluster.
std::string new_postgres_database() {
  if (!have_cluster())
    return {};
  const std::string name = "copy_" + std::to_string(std::random_device{}());
  cluster_exec("CREATE DATABASE " + name);
  return postgres_url(name);
}

std::map<std::string, std::int64_t> row_counts(db::Connection& c,
                                               const std::vector<std::string>& tables) {
  std::map<std::string, std::int64_t> out;
  for (const auto& t : tables) {
    auto s = c.prepare("SELECT COUNT(*) FROM " + t);
    out[t] = s.step() ? s.column_int(0) : -1;
  }
  return out;
}

// Every row of `table`, its `columns` in that order as JSON (NULL as null, any other value as
// its text), sorted: the same list on both sides means the same rows whatever each engine's
// order and collations.
std::vector<std::string> rows_of(db::Connection& c, const std::string& table,
                                 const std::vector<std::string>& columns) {
  std::string list;
  for (const auto& column : columns)
    list += (list.empty() ? "" : ", ") + ("\"" + column + "\"");
  auto s = c.prepare("SELECT " + list + " FROM " + table);
  std::vector<std::string> rows;
  while (s.step()) {
    json row = json::array();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
      row.push_back(s.column_is_null(i) ? json(nullptr) : json(s.column_text(i)));
    rows.push_back(row.dump());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The clinic's balances summed from the ledger rows of any store.
Book balances_of(db::Connection& c, const std::string& clinic_id) {
  auto s = c.prepare(
      "SELECT account, CAST(SUM(amount_uzs) AS BIGINT) FROM ledger_entries WHERE clinic_id = ? "
      "GROUP BY account");
  s.bind(1, clinic_id);
  Book book;
  while (s.step()) {
    if (s.column_int(1) != 0)
      book[s.column_text(0)] = s.column_int(1);
  }
  return book;
}

// A demo clinic with real checkouts (cash, card, split, on debt) copied into a new store of each
// engine: every table's rows, the ledger the test booked, a server on the copy that serves and
// books on past the copied ids; a second copy into the same target is refused and changes nothing.
TEST(StoreTools, CopyStoreCarriesAClinicWithItsLedgerIntoANewStore) {
  // The source is a clinic's SQLite file, on a PostgreSQL run too (which gives the cluster).
  const SqliteStoresHere sqlite_source;
  DemoClinic clinic;
  const std::string duty = make_operator(clinic, "Malika Karimova", "1357");
  const std::string patient = make_patient(clinic, "Jasur Qodirov");
  const std::string clinic_id =
      clinic.as("receptionist", verb::get, "/api/v1/patients/" + patient).body["clinic_id"];
  const auto service =
      clinic.as("clinic_admin", verb::post, "/api/v1/catalog/services",
                {{"name_i18n", {{"uz-Latn", "Konsultatsiya"}}}, {"price_uzs", 50'000}});
  ASSERT_EQ(service.status, 201u) << service.body;
  MoneyDesk desk(clinic, clinic_id, duty, "1357");
  desk.start();
  ASSERT_EQ(desk.open("reception", 0).status, 201u);
  const json lines = json::array({{{"service_id", service.body["id"]},
                                   {"quantity", 2},
                                   {"unit_price_uzs", 50'000},
                                   {"discount_uzs", 0}}});
  ASSERT_EQ(desk.checkout(patient, lines, 100'000, {{"cash", 100'000}}, 0).status, 201u);
  ASSERT_EQ(desk.checkout(patient, lines, 100'000, {{"card", 100'000}}, 0).status, 201u);
  ASSERT_EQ(
      desk.checkout(patient, lines, 100'000, {{"cash", 30'000}, {"click", 50'000}}, 20'000, true)
          .status,
      201u);
  ASSERT_EQ(desk.checkout(patient, lines, 100'000, {}, 100'000).status, 201u);
  ASSERT_EQ(desk.difference(), "");

  const fs::path source = clinic.data_dir() / "tulpor.db";
  auto from = db::connect(db::sqlite_file(source), db::Connection::Mode::ReadOnly);
  std::vector<std::string> tables;
  {
    auto s = from.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND "
        "sql NOT LIKE 'CREATE VIRTUAL%' AND name NOT LIKE 'patient_search%' AND "
        "name <> 'schema_migrations'");
    while (s.step())
      tables.push_back(s.column_text(0));
  }
  const auto counts = row_counts(from, tables);
  ASSERT_GT(counts.at("ledger_entries"), 0);
  std::map<std::string, std::vector<std::string>> columns, rows;
  for (const auto& t : tables) {
    auto s = from.prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    s.bind(1, t);
    while (s.step())
      columns[t].push_back(s.column_text(0));
    rows[t] = rows_of(from, t, columns[t]);
  }

  TempDir out;
  struct Target {
    const char* engine;
    std::string url;
  };
  fs::create_directories(out.path() / "copy");
  std::vector<Target> targets = {
      {"sqlite", "sqlite:" + (out.path() / "copy" / "tulpor.db").string()}};
  if (const auto pg = new_postgres_database(); !pg.empty())
    targets.push_back({"postgresql", pg});
  else
    std::cerr << "[ note ] no PostgreSQL test cluster: the copy is checked into SQLite only\n";

  for (const auto& target : targets) {
    SCOPED_TRACE(target.engine);
    const auto r =
        run_server({"copy-store", "--from", "sqlite:" + source.string(), "--to", target.url},
                   std::chrono::seconds(120));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("every account's sum equal on both sides"), std::string::npos) << r.out;
    if (const auto at = target.url.find('@'); at != std::string::npos) {
      const auto colon = target.url.rfind(':', at);
      const std::string password = target.url.substr(colon + 1, at - colon - 1);
      ASSERT_FALSE(password.empty());
      EXPECT_EQ(r.out.find(password), std::string::npos) << "no password printed: " << r.out;
      EXPECT_NE(r.out.find(":***@"), std::string::npos) << r.out;
    }

    auto to = db::connect(db::parse_database_url(target.url), db::Connection::Mode::ReadOnly);
    // Every row as it was; on PostgreSQL one more: the token secret of the clinic's data folder,
    // which PostgreSQL keeps in the store (so the clinic's sessions carry on).
    auto expected = counts;
    const bool postgres = std::string(target.engine) == "postgresql";
    if (postgres) {
      expected["server_secrets"] += 1;
      auto secret = to.prepare("SELECT value FROM server_secrets WHERE name = ?");
      secret.bind(1, std::string(auth::kSigningKeySecretName));
      ASSERT_TRUE(secret.step());
      EXPECT_EQ(secret.column_text(0), auth::read_signing_key_file(clinic.data_dir()).value_or(""));
    }
    EXPECT_EQ(row_counts(to, tables), expected);
    for (const auto& t : tables) {
      if (!(postgres && t == "server_secrets")) {
        EXPECT_EQ(rows_of(to, t, columns[t]), rows[t]) << t;
      }
    }
    EXPECT_EQ(book_difference(desk.model().book(), balances_of(to, clinic_id)), "");

    // Copied again into the same target: refused, nothing changed.
    const auto again =
        run_server({"copy-store", "--from", "sqlite:" + source.string(), "--to", target.url},
                   std::chrono::seconds(120));
    EXPECT_EQ(again.exit_code, 1) << again.out;
    EXPECT_EQ(row_counts(to, tables), expected);

    // A server on the copy serves the clinic and books on past the copied ids.
    ServerProcess server(out.path() / (std::string("data-") + target.engine),
                         {"--database-url", target.url});
    const auto tokens = sign_in_demo_accounts(server.port(), clinic.accounts_file());
    // The copied patient is found by a part of the name (the engine's own search index).
    const auto found = call(server.port(), verb::get, "/api/v1/patients?q=qodir", nullptr,
                            tokens.at("receptionist"));
    ASSERT_EQ(found.status, 200u) << found.body;
    EXPECT_NE(found.body.dump().find(patient), std::string::npos) << found.body;
    const auto more = call(server.port(), verb::post, "/api/v1/reception/checkout",
                           {{"patient", {{"id", patient}}},
                            {"doctor_id", nullptr},
                            {"items", lines},
                            {"payment_method", "cash"},
                            {"paid_amount_uzs", 100'000},
                            {"debt_uzs", 0},
                            {"add_to_queue", false}},
                           tokens.at("receptionist"));
    EXPECT_EQ(more.status, 201u) << more.body;
  }
}

}  // namespace
}  // namespace tulpor::testing::clinic
