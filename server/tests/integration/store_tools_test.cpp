// The store's operations through the real binary: `migrate` applies and reports, a backup taken
// while checkouts stream into the live store (`tulpor-server backup` on SQLite, pg_dump and
// pg_restore on PostgreSQL) is one consistent moment: every posting whole, the ledger a prefix of
// the live one, and a server started on it serves the clinic; and what each command refuses.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ledger_book.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;
namespace fs = std::filesystem;

// Migrates a fresh folder twice. The first run must start from schema version 0 and list applied
// migrations by number and name. The second must apply nothing, so applied migrations are recorded
// and not run again.
TEST(StoreTools, MigrateAppliesEveryMigrationOnceAndReportsIt) {
  TempDir dir;
  const auto first = run_server({"migrate", "--data-dir", (dir.path() / "data").string()});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(first.out.find("schema version 0 to "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("  0001 server_settings\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("  0020 shared_sign_in_state\n"), std::string::npos) << first.out;
  // The SQLite file exists only on a SQLite run; on PostgreSQL the store is the folder's cluster
  // database.
  if (!on_postgres()) {
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "tulpor.db"));
  }

  const auto again = run_server({"migrate", "--data-dir", (dir.path() / "data").string()});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("nothing to apply"), std::string::npos) << again.out;
}

// Each case runs the binary with arguments it must refuse and checks both the exit code and a
// fragment of stderr. Afterwards the existing file must be unchanged and no backup or data folder
// may have appeared.
TEST(StoreTools, BackupAndCopyStoreRefuseWhatTheyCannotDoAndTouchNothing) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  ASSERT_EQ(run_server({"migrate", "--data-dir", data.string()}).exit_code, 0);
  const fs::path taken = dir.path() / "taken.db";
  // An existing file at a backup target; its content is compared at the end to show it was not
  // overwritten.
  std::ofstream(taken) << "someone's file";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  std::vector<Case> cases = {
      {"a backup without --to", {"backup", "--data-dir", data.string()}, 2, "backup needs --to"},
      {"--from outside copy-store", {"backup", "--from", "sqlite:x", "--to", "y"}, 2, "--from"},
      {"copy-store without --to", {"copy-store", "--from", "sqlite:x"}, 2, "copy-store needs"},
  };
  // On PostgreSQL the backup command itself is refused with a message naming pg_dump, so the two
  // SQLite-only cases do not apply.
  if (on_postgres()) {
    cases.push_back(
        {"a backup of a PostgreSQL store",
         {"backup", "--to", (dir.path() / "b.db").string(), "--data-dir", data.string()},
         2,
         "pg_dump"});
  } else {
    cases.push_back({"a backup over an existing file",
                     {"backup", "--to", taken.string(), "--data-dir", data.string()},
                     1,
                     "exists already"});
    cases.push_back({"a backup of no store",
                     {"backup", "--to", (dir.path() / "b.db").string(), "--data-dir",
                      (dir.path() / "none").string()},
                     1,
                     "no store at"});
  }
  for (const auto& k : cases) {
    const auto r = run_server(k.args);
    EXPECT_EQ(r.exit_code, k.exit_code) << k.what << ": " << r.err;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.what << ": " << r.err;
  }
  std::ifstream in(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone's file");
  // A refused backup must not create its target or the missing data folder.
  EXPECT_FALSE(fs::exists(dir.path() / "b.db"));
  EXPECT_FALSE(fs::exists(dir.path() / "none"));
}

// The documented PostgreSQL backup: pg_dump of the live database (one snapshot), restored by
// pg_restore into a new one. On SQLite, `tulpor-server backup`.
void take_backup(const fs::path& live, const fs::path& folder) {
  // The server's own backup, with a 60-second limit because it runs while checkouts keep writing;
  // its output must report a passed integrity check.
  if (!on_postgres()) {
    const auto r =
        run_server({"backup", "--to", (folder / "tulpor.db").string(), "--data-dir", live.string()},
                   std::chrono::seconds(60));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("integrity check ok"), std::string::npos) << r.out;
    return;
  }
  const fs::path dump = folder / "clinic.dump";
  const fs::path log = folder / "pg.log";
  // Wraps paths and URLs in single quotes for the shell that std::system starts.
  const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
  const std::string dumped = "pg_dump --format=custom --file=" + quoted(dump.string()) + " " +
                             quoted(database_url(live)) + " 2>" + quoted(log.string());
  ASSERT_EQ(std::system(dumped.c_str()), 0) << dumped;
  // database_url() makes the folder's new, empty database.
  const std::string restored =
      "pg_restore --no-owner --exit-on-error --single-transaction --dbname=" +
      quoted(database_url(folder)) + " " + quoted(dump.string()) + " 2>>" + quoted(log.string());
  // With --exit-on-error and --single-transaction, a failed statement stops pg_restore and rolls
  // the whole restore back; --no-owner skips ownership commands.
  ASSERT_EQ(std::system(restored.c_str()), 0) << restored;
}

TEST(StoreTools, ABackupTakenWhileCheckoutsStreamIsOneWholeMomentAndServes) {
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
                                   {"quantity", 1},
                                   {"unit_price_uzs", 50'000},
                                   {"discount_uzs", 0}}});

  // Checkouts stream in (cash, card, part on debt) while backups are taken.
  std::atomic<bool> stop{false};
  std::atomic<int> booked{0};
  // Payment shapes rotate by i: cash 50,000, then card 50,000, then no legs with 50,000 left as
  // debt, then cash again. Only 201 replies are counted.
  std::thread stream([&] {
    const std::vector<std::vector<Leg>> legs = {{{"cash", 50'000}}, {{"card", 50'000}}, {}};
    for (int i = 0; !stop; ++i) {
      const auto& paid = legs[static_cast<std::size_t>(i) % legs.size()];
      if (desk.checkout(patient, lines, 50'000, paid, paid.empty() ? 50'000 : 0).status == 201u)
        ++booked;
    }
  });
  TempDir out;
  std::vector<fs::path> copies;
  for (int i = 0; i < 3; ++i) {
    // Backup i waits for at least 5, 10 or 15 booked checkouts, so each copy is taken mid-stream
    // and each later copy has more to hold.
    while (booked < 5 * (i + 1))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const fs::path folder = out.path() / ("restore" + std::to_string(i));
    fs::create_directories(folder);
    take_backup(clinic.data_dir(), folder);
    // An ASSERT inside take_backup returns only from that helper. This check stops further
    // backups, and the size assertion below then fails the test.
    if (HasFatalFailure())
      break;
    copies.push_back(folder);
  }
  // The stream stops before the live ledger is read, so the live ledger is final and each copy
  // should be a prefix of it.
  stop = true;
  stream.join();
  ASSERT_EQ(copies.size(), 3u);

  const auto live = all_entries(clinic.data_dir());
  std::size_t previous = 0;
  for (const auto& folder : copies) {
    SCOPED_TRACE(folder.string());
    const auto copied = all_entries(folder);
    // A moment of the live ledger: its first entries exactly, every posting whole.
    ASSERT_LE(copied.size(), live.size());
    EXPECT_GE(copied.size(), previous) << "a later backup holds at least as much";
    // Element by element, the copy must match the start of the live ledger exactly, not merely
    // have a smaller count.
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), live.begin()));
    EXPECT_EQ(unbalanced_postings(folder), std::vector<std::string>{});
    previous = copied.size();
  }
  // The last copy restored: a server started on it serves the clinic with those balances.
  const fs::path restored = copies.back();
  // The book read before a server runs on the restored copy must equal the book read afterwards,
  // so starting and serving the clinic changes no balance.
  const Book before = ledger_book(restored, clinic_id);
  ServerProcess server(restored);
  const auto tokens = sign_in_demo_accounts(server.port(), clinic.accounts_file());
  const auto found = call(server.port(), verb::get, "/api/v1/patients/" + patient, nullptr,
                          tokens.at("receptionist"));
  EXPECT_EQ(found.status, 200u) << found.body;
  EXPECT_EQ(book_difference(before, ledger_book(restored, clinic_id)), "");
  // The desk's own record of every booked checkout must agree with the live store's ledger.
  EXPECT_EQ(book_difference(desk.model().book(), ledger_book(clinic.data_dir(), clinic_id)), "");
}

}  // namespace
}  // namespace tulpor::testing::clinic
