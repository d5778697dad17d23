#include "db/migrations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "db/database.h"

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
  Connection c(file, Connection::Mode::ReadWrite);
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
  Connection c(file, Connection::Mode::ReadWrite);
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
  Connection c(file, Connection::Mode::ReadWrite);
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
  Connection c(file, Connection::Mode::ReadWrite);
  migrate(c, kTwo);
  try {
    migrate(c, std::span(kTwo, 1));
    FAIL() << "expected MigrationError";
  } catch (const MigrationError& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
}

TEST_F(MigrationsTest, RenamedOrUnsortedMigrationsFail) {
  Connection c(file, Connection::Mode::ReadWrite);
  migrate(c, std::span(kTwo, 1));
  const Migration renamed[] = {{1, "other", "SELECT 1;"}};
  EXPECT_THROW(migrate(c, renamed), MigrationError);
  const Migration unsorted[] = {kTwo[1], kTwo[0]};
  EXPECT_THROW(migrate(c, unsorted), MigrationError);
}

TEST_F(MigrationsTest, EmbeddedMigrationsAreNumberedFromOneUpwardAndApply) {
  const auto list = embedded_migrations();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].version, 1);
  // Versions only increase; a gap (a migration of a parallel branch not merged yet) is allowed.
  for (std::size_t i = 1; i < list.size(); ++i)
    EXPECT_GT(list[i].version, list[i - 1].version) << list[i].name;
  Connection c(file, Connection::Mode::ReadWrite);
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
