#include "db/migrations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "db/database.h"
#include "db/sqlite/sqlite.h"

namespace tulpor::db {
namespace {

namespace fs = std::filesystem;

class MigrationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("tulpor-migrations-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    file = dir / "t.db";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::pair<std::int64_t, std::string>> recorded(Connection& c) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    auto s = c.prepare("SELECT version, name FROM schema_migrations ORDER BY version");
    while (s.step())
      out.emplace_back(s.column_int(0), s.column_text(1));
    return out;
  }
  bool has_table(Connection& c, const std::string& name) {
    auto s = c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.bind(1, name);
    return s.step();
  }

  fs::path dir;
  fs::path file;
};

const Migration kTwo[] = {
    {1, "first", "CREATE TABLE a (id INTEGER PRIMARY KEY); INSERT INTO a VALUES (1);"},
    {2, "second",
     "CREATE TABLE b (a_id INTEGER NOT NULL REFERENCES a(id)); INSERT INTO b VALUES (1);"},
};

TEST_F(MigrationsTest, AppliesInOrderOnce) {
  Connection c = tulpor::db::sqlite::open(file, Connection::Mode::ReadWrite);
  auto report = migrate(c, kTwo);
  EXPECT_EQ(report.version_before, 0);
  EXPECT_EQ(report.version_after, 2);
  EXPECT_EQ(report.applied, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(recorded(c),
            (std::vector<std::pair<std::int64_t, std::string>>{{1, "first"}, {2, "second"}}));

  // Second run: nothing applied (INSERTs would duplicate rows if they ran again).
  report = migrate(c, kTwo);
  EXPECT_TRUE(report.applied.empty());
  EXPECT_EQ(report.version_before, 2);
  EXPECT_EQ(c.query_text("SELECT count(*) FROM a"), "1");
}

TEST_F(MigrationsTest, AppliesOnlyTheNewOnes) {
  Connection c = tulpor::db::sqlite::open(file, Connection::Mode::ReadWrite);
  migrate(c, std::span(kTwo, 1));
  const auto report = migrate(c, kTwo);
  EXPECT_EQ(report.version_before, 1);
  EXPECT_EQ(report.applied, (std::vector<std::int64_t>{2}));
}

TEST_F(MigrationsTest, FailingMigrationLeavesNothingHalfApplied) {
  const Migration broken[] = {
      kTwo[0],
      {2, "broken",
       "CREATE TABLE c (x INTEGER); INSERT INTO c VALUES (1); INSERT INTO nowhere VALUES (1);"},
      {3, "after", "CREATE TABLE d (x INTEGER);"},
  };
  Connection c = tulpor::db::sqlite::open(file, Connection::Mode::ReadWrite);
  try {
    migrate(c, broken);
    FAIL() << "expected MigrationError";
  } catch (const MigrationError& e) {
    EXPECT_NE(std::string(e.what()).find("2 (broken)"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(has_table(c, "a"));   // the good one before it stays
  EXPECT_FALSE(has_table(c, "c"));  // nothing of the broken one
  EXPECT_FALSE(has_table(c, "d"));  // and nothing after it
  EXPECT_EQ(recorded(c), (std::vector<std::pair<std::int64_t, std::string>>{{1, "first"}}));
  EXPECT_EQ(c.query_text("SELECT count(*) FROM sqlite_master WHERE name = 'c'"), "0");

  // Fixed in a later build: it applies from where it stopped.
  const auto report = migrate(c, kTwo);
  EXPECT_EQ(report.applied, (std::vector<std::int64_t>{2}));
}

TEST_F(MigrationsTest, DatabaseNewerThanProgramFails) {
  Connection c = tulpor::db::sqlite::open(file, Connection::Mode::ReadWrite);
  migrate(c, kTwo);
  try {
    migrate(c, std::span(kTwo, 1));
    FAIL() << "expected MigrationError";
  } catch (const MigrationError& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
}

TEST_F(MigrationsTest, RenamedOrUnsortedMigrationsFail) {
  Connection c = tulpor::db::sqlite::open(file, Connection::Mode::ReadWrite);
  migrate(c, std::span(kTwo, 1));
  const Migration renamed[] = {{1, "other", "SELECT 1;"}};
  EXPECT_THROW(migrate(c, renamed), MigrationError);
  const Migration unsorted[] = {kTwo[1], kTwo[0]};
  EXPECT_THROW(migrate(c, unsorted), MigrationError);
}

TEST_F(MigrationsTest, EmbeddedMigrationsAreNumberedFromOneUpwardAndApply) {
  const auto list = embedded_migrations(Engine::Sqlite);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].version, 1);
  // Versions only increase; a gap (a migration of a parallel branch not merged yet) is allowed.
  for (std::size_t i = 1; i < list.size(); ++i)
    EXPECT_GT(list[i].version, list[i - 1].version) << list[i].name;
  Connection c = tulpor::db::sqlite::open(file, Connection::Mode::ReadWrite);
  EXPECT_EQ(migrate(c, list).applied.size(), list.size());
  EXPECT_TRUE(has_table(c, "server_settings"));
}

TEST_F(MigrationsTest, DatabaseUsesWalAndForeignKeys) {
  Database db(file, kTwo, 2);
  db.write([](Connection& c) {
    EXPECT_EQ(c.query_text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(c.query_text("PRAGMA foreign_keys"), "1");
    EXPECT_THROW(c.exec("INSERT INTO b VALUES (99)"), DbError);  // no a(99)
    c.exec("INSERT INTO a VALUES (2)");
  });
  // A reader sees the committed row; readers cannot write.
  db.read([](Connection& c) {
    EXPECT_EQ(c.query_text("SELECT count(*) FROM a"), "2");
    EXPECT_THROW(c.exec("INSERT INTO a VALUES (3)"), DbError);
  });
}

}  // namespace
}  // namespace tulpor::db

namespace tulpor::db {
namespace {

// A store written before posting kinds matched the cashier's transaction kinds and before the
// stated opening cash was taken as the drawer's content: its checkouts and debt payments become
// `payment`, and a shift still open gets its remaining opening cash (the former float) moved
// into the drawer, so its expected cash stays what it was. Amounts are never changed.
TEST_F(MigrationsTest, MoneyKindsAndTheOpenShiftsFloatAreCarriedOver) {
  Connection c = tulpor::db::sqlite::open(file, Connection::Mode::ReadWrite);
  c.exec("PRAGMA foreign_keys = ON");
  const auto all = embedded_migrations(Engine::Sqlite);
  std::vector<Migration> before;
  for (const auto& m : all)
    if (m.version <= 11)
      before.push_back(m);
  migrate(c, before);
  c.exec(
      "INSERT INTO clinics (id, name, slug) VALUES ('c1', 'Klinika', 'klinika');"
      "INSERT INTO shift_operators (id, clinic_id, full_name, pin_hash) VALUES "
      "  ('o1', 'c1', 'Navbatchi', 'x');"
      "INSERT INTO shifts (id, clinic_id, register, operator_id, opened_at, opening_cash_uzs, "
      "  carried_cash_uzs) VALUES ('s1', 'c1', 'reception', 'o1', '2026-01-05T04:00:00.000Z', "
      "  50000, 20000);"
      "INSERT INTO ledger_postings (id, clinic_id, register, shift_id, kind, created_at) VALUES "
      "  ('p0', 'c1', 'reception', NULL, 'adjustment', '2026-01-04T04:00:00.000Z'),"
      "  ('p1', 'c1', 'reception', 's1', 'shift_open', '2026-01-05T04:00:00.000Z'),"
      "  ('p2', 'c1', 'reception', 's1', 'checkout', '2026-01-05T05:00:00.000Z'),"
      "  ('p3', 'c1', 'reception', 's1', 'debt_payment', '2026-01-05T06:00:00.000Z'),"
      "  ('p4', 'c1', 'reception', 's1', 'encashment', '2026-01-05T07:00:00.000Z');"
      "INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs) VALUES "
      "  ('p0', 'c1', 'drawer:reception', 20000), ('p0', 'c1', 'corrections', -20000),"
      "  ('p1', 'c1', 'float:reception', 50000), ('p1', 'c1', 'owner_equity', -50000),"
      "  ('p2', 'c1', 'drawer:reception', 70000), ('p2', 'c1', 'revenue', -70000),"
      "  ('p3', 'c1', 'drawer:reception', 10000), ('p3', 'c1', 'patient_debt:x', -10000),"
      "  ('p4', 'c1', 'drawer:reception', -100000), ('p4', 'c1', 'float:reception', -30000),"
      "  ('p4', 'c1', 'safe:reception', 130000);");
  // Expected cash under the former rule: carried 20 000 + drawer and float entries.
  const auto expected_cash = [&](const char* accounts) {
    auto s = c.prepare(std::string("SELECT 20000 + sum(e.amount_uzs) FROM ledger_entries e JOIN "
                                   "ledger_postings p ON p.id = e.posting_id WHERE p.shift_id = "
                                   "'s1' AND e.account IN ") +
                       accounts);
    s.step();
    return s.column_int(0);
  };
  const std::int64_t before_expected = expected_cash("('drawer:reception', 'float:reception')");
  EXPECT_EQ(before_expected, 20000);

  migrate(c, all);
  auto kinds = c.prepare("SELECT id, kind FROM ledger_postings WHERE id LIKE 'p_' ORDER BY id");
  std::vector<std::pair<std::string, std::string>> got;
  while (kinds.step())
    got.emplace_back(kinds.column_text(0), kinds.column_text(1));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"p0", "adjustment"},
                                                                   {"p1", "shift_open"},
                                                                   {"p2", "payment"},
                                                                   {"p3", "payment"},
                                                                   {"p4", "encashment"}}));
  auto balance = [&](const char* account) {
    auto s =
        c.prepare("SELECT coalesce(sum(amount_uzs), 0) FROM ledger_entries WHERE account = ?1");
    s.bind(1, account);
    s.step();
    return s.column_int(0);
  };
  // The float left (20 000) is in the drawer now; the drawer's balance is the expected cash.
  EXPECT_EQ(balance("float:reception"), 0);
  EXPECT_EQ(balance("drawer:reception"), before_expected);
  auto unbalanced = c.prepare(
      "SELECT count(*) FROM (SELECT posting_id FROM ledger_entries GROUP BY posting_id HAVING "
      "sum(amount_uzs) <> 0)");
  unbalanced.step();
  EXPECT_EQ(unbalanced.column_int(0), 0);
  auto shift = c.prepare("SELECT opening_diff_uzs IS NULL FROM shifts WHERE id = 's1'");
  ASSERT_TRUE(shift.step());
  EXPECT_EQ(shift.column_int(0), 1);
  EXPECT_THROW(c.exec("UPDATE ledger_postings SET kind = 'x'"), DbError);
}

}  // namespace
}  // namespace tulpor::db
