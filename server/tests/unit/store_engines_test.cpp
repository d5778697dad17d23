// One store interface, two engines: the same statements and binds give the same rows, counts and
// error kinds on SQLite and on PostgreSQL; readers cannot write; interrupt() ends statements.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "db/connection.h"
#include "db/database.h"
#include "db/retry_drill.h"
#include "test_engines.h"

namespace {

using tulpor::db::ColumnKind;
using tulpor::db::Connection;
using tulpor::db::Database;
using tulpor::db::DbError;
using tulpor::db::Engine;
using tulpor::db::ErrorKind;
using tulpor::testing::EngineStore;

using Bind = std::variant<std::nullptr_t, std::int64_t, std::string>;
using Row = std::vector<std::optional<std::string>>;

// This schema has a UNIQUE name, NOT NULL, a CHECK, a foreign key and a BIGINT column. Each
// constraint kind can be triggered, and kBig fits.
constexpr const char* kSchema =
    "CREATE TABLE items ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL UNIQUE,"
    "  amount_uzs BIGINT CHECK (amount_uzs >= 0),"
    "  note TEXT);"
    "CREATE TABLE notes ("
    "  item_id INTEGER NOT NULL REFERENCES items (id),"
    "  body TEXT NOT NULL)";

// changes of -1 means changes() is not checked. When error is set, the statement must throw, and
// rows and changes are ignored.
struct Step {
  const char* sql;
  std::vector<Bind> binds;
  std::vector<Row> rows;             // expected rows (texts; nullopt for NULL)
  std::int64_t changes = -1;         // expected changes() after it, when >= 0
  std::optional<ErrorKind> error{};  // the statement fails with this kind
};

// Binds go in by 1-based placeholder index, picked by the variant's type. Every column is read
// back as text, or nullopt for NULL. Both engines are compared through text, so numbers compare as
// decimal digits without rounding.
std::vector<Row> run(Connection& c, const Step& step) {
  auto s = c.prepare(step.sql);
  for (std::size_t i = 0; i < step.binds.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    if (const auto* n = std::get_if<std::int64_t>(&step.binds[i]))
      s.bind(index, *n);
    else if (const auto* t = std::get_if<std::string>(&step.binds[i]))
      s.bind(index, *t);
    else
      s.bind_null(index);
  }
  std::vector<Row> rows;
  while (s.step()) {
    Row row;
    for (int col = 0; col < s.column_count(); ++col) {
      if (s.column_is_null(col))
        row.emplace_back(std::nullopt);
      else
        row.emplace_back(s.column_text(col));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::string kBig = "9007199254740993";  // 2^53 + 1: not exact in a double

// Each test runs once per engine listed in the instantiation at the end of the file.
class StoreConformance : public ::testing::TestWithParam<Engine> {};

// The steps share one connection and depend on each other in order. For example, the UPDATE adds 1
// to both amounts (150001 and 9007199254740994). So the later ">= 200000" filter still finds only
// id 2, and count(*) still leaves changes() at 2.
TEST_P(StoreConformance, SameRowsCountsAndErrorsOnBothEngines) {
  EngineStore store(GetParam());
  // Skips the case when the PostgreSQL run has no cluster; SQLite is always available.
  TULPOR_REQUIRE_STORE(store);
  Connection c = store.connect();
  c.exec(kSchema);

  // The quote and the ? inside the bound text show that binding does not splice text into the SQL.
  const std::string quoted = "O'g'il ? bola";
  // The "?1" step binds one value and uses it twice. Its empty string matches only row 2's note,
  // since row 1's note is NULL.
  const std::vector<Step> steps = {
      {"INSERT INTO items (id, name, amount_uzs, note) VALUES (?, ?, ?, ?)",
       {std::int64_t{1}, std::string("Qon tahlili"), std::int64_t{150000}, nullptr},
       {},
       1},
      {"INSERT INTO items (id, name, amount_uzs, note) VALUES (?, ?, ?, ?)",
       {std::int64_t{2}, quoted, std::int64_t{9007199254740993}, std::string("")},
       {},
       1},
      // Text with a quote and a ? inside comes back as it went in.
      {"SELECT name, note FROM items WHERE id = ?", {std::int64_t{2}}, {{quoted, ""}}},
      // A ? inside a literal is not a placeholder.
      {"SELECT id FROM items WHERE name <> 'a ? b' AND note IS NULL AND id = ?",
       {std::int64_t{1}},
       {{"1"}}},
      {"SELECT amount_uzs FROM items WHERE id = ?", {std::int64_t{2}}, {{kBig}}},
      // NULL binds and "? IS NULL" filters, the optional-parameter idiom.
      {"SELECT id FROM items WHERE (? IS NULL OR name = ?) ORDER BY id",
       {nullptr, nullptr},
       {{"1"}, {"2"}}},
      {"SELECT id FROM items WHERE (? IS NULL OR name = ?) ORDER BY id",
       {std::string("Qon tahlili"), std::string("Qon tahlili")},
       {{"1"}}},
      {"SELECT id FROM items WHERE (? IS NULL OR amount_uzs >= ?) ORDER BY id",
       {std::int64_t{200000}, std::int64_t{200000}},
       {{"2"}}},
      {"SELECT id FROM items WHERE name = ?1 OR note = ?1", {std::string("")}, {{"2"}}},
      {"SELECT COALESCE(note, 'yo''q') FROM items ORDER BY id", {}, {{"yo'q"}, {""}}},
      // Truth values read as 1 and 0.
      {"SELECT note IS NULL, note IS NOT NULL FROM items WHERE id = ?",
       {std::int64_t{1}},
       {{"1", "0"}}},
      {"UPDATE items SET amount_uzs = amount_uzs + ? WHERE id IN (1, 2)", {std::int64_t{1}}, {}, 2},
      // A SELECT leaves changes() at the last write's count.
      {"SELECT count(*) FROM items", {}, {{"2"}}, 2},
      {"INSERT INTO items (id, name, amount_uzs) VALUES (?, ?, ?) RETURNING id, amount_uzs",
       {std::int64_t{3}, std::string("Ғалла ўғит"), std::int64_t{0}},
       {{"3", "0"}},
       1},
      {"SELECT name FROM items WHERE id = 3", {}, {{"Ғалла ўғит"}}},
      {"DELETE FROM items WHERE id = ?", {std::int64_t{99}}, {}, 0},
      {"UPDATE items SET note = ? WHERE id = ? RETURNING note",
       {nullptr, std::int64_t{2}},
       {{std::nullopt}},
       1},
      // Every kind of constraint failure is ErrorKind::Constraint.
      {"INSERT INTO items (id, name) VALUES (?, ?)",
       {std::int64_t{4}, std::string("Qon tahlili")},
       {},
       -1,
       ErrorKind::Constraint},
      {"INSERT INTO items (id, name) VALUES (?, ?)",
       {std::int64_t{1}, std::string("boshqa")},
       {},
       -1,
       ErrorKind::Constraint},
      {"INSERT INTO items (id, name) VALUES (?, ?)",
       {std::int64_t{5}, nullptr},
       {},
       -1,
       ErrorKind::Constraint},
      {"INSERT INTO items (id, name, amount_uzs) VALUES (?, ?, ?)",
       {std::int64_t{6}, std::string("manfiy"), std::int64_t{-1}},
       {},
       -1,
       ErrorKind::Constraint},
      {"INSERT INTO notes (item_id, body) VALUES (?, ?)",
       {std::int64_t{77}, std::string("yo'q narsa")},
       {},
       -1,
       ErrorKind::Constraint},
      {"SELECT count(*) FROM items", {}, {{"3"}}},
  };
  // SCOPED_TRACE attaches the SQL to any failure inside the loop.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.sql);
    // Reaching ADD_FAILURE means the statement did not throw.
    if (step.error) {
      try {
        run(c, step);
        ADD_FAILURE() << "no error";
      } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), *step.error) << e.what();
      }
      continue;
    }
    EXPECT_EQ(run(c, step), step.rows);
    if (step.changes >= 0) {
      EXPECT_EQ(c.changes(), step.changes);
    }
  }
}

// The literal 1.5 reports as Float and the NULL note as Null. The bound parameter in column 5
// reads back as an integer.
TEST_P(StoreConformance, ColumnKindsAndNumbers) {
  EngineStore store(GetParam());
  TULPOR_REQUIRE_STORE(store);
  Connection c = store.connect();
  c.exec(kSchema);
  // Binding the value, rather than writing it in the SQL, checks that 64-bit binds arrive
  // unrounded.
  c.prepare("INSERT INTO items (id, name, amount_uzs) VALUES (1, 'a', ?)")
      .bind(1, std::int64_t{9007199254740993})
      .step();
  auto s = c.prepare("SELECT id, name, amount_uzs, note, 1.5, ? FROM items");
  s.bind(1, std::int64_t{-42});
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.column_count(), 6);
  EXPECT_EQ(s.column_name(1), "name");
  EXPECT_EQ(s.column_type(0), ColumnKind::Integer);
  EXPECT_EQ(s.column_type(1), ColumnKind::Text);
  EXPECT_EQ(s.column_type(2), ColumnKind::Integer);
  EXPECT_EQ(s.column_type(3), ColumnKind::Null);
  EXPECT_EQ(s.column_type(4), ColumnKind::Float);
  EXPECT_EQ(s.column_int(2), 9007199254740993);
  EXPECT_EQ(s.column_int(3), 0);  // NULL reads as 0
  EXPECT_EQ(s.column_text(3), "");
  EXPECT_DOUBLE_EQ(s.column_double(4), 1.5);
  EXPECT_EQ(s.column_int(5), -42);
  // Only one row exists, so the second step reports the end.
  EXPECT_FALSE(s.step());
  // Run again with a new bind.
  s.reset();
  s.bind(1, std::int64_t{7});
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.column_int(5), 7);
}

// A Transaction commits only on commit(). Leaving its scope without commit rolls back, and in
// either case the connection ends up outside a transaction.
TEST_P(StoreConformance, TransactionsCommitOrRollBack) {
  EngineStore store(GetParam());
  TULPOR_REQUIRE_STORE(store);
  Connection c = store.connect();
  c.exec(kSchema);
  EXPECT_FALSE(c.in_transaction());
  {
    tulpor::db::Transaction tx(c);
    EXPECT_TRUE(c.in_transaction());
    c.exec("INSERT INTO items (id, name) VALUES (1, 'kept')");
    tx.commit();
  }
  {
    tulpor::db::Transaction tx(c);
    c.exec("INSERT INTO items (id, name) VALUES (2, 'dropped')");
  }  // no commit: rolled back
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(c.query_text("SELECT count(*) FROM items"), "1");
  // query_text gives nullopt when the query returns no rows.
  EXPECT_EQ(c.query_text("SELECT name FROM items WHERE id = 7"), std::nullopt);
}

TEST_P(StoreConformance, ReadersCannotWrite) {
  EngineStore store(GetParam());
  TULPOR_REQUIRE_STORE(store);
  // Work passed to read runs on a connection that refuses writes with DbError. Work passed to
  // write can change data.
  Database db(store.target(), {}, 1);
  db.write([](Connection& c) { c.exec(kSchema); });
  EXPECT_THROW(
      db.read([](Connection& c) { c.exec("INSERT INTO items (id, name) VALUES (1, 'x')"); }),
      DbError);
  db.write([](Connection& c) { c.exec("INSERT INTO items (id, name) VALUES (1, 'x')"); });
  EXPECT_EQ(db.read([](Connection& c) { return c.query_text("SELECT name FROM items"); }), "x");
}

TEST_P(StoreConformance, InterruptEndsRunningAndLaterStatements) {
  EngineStore store(GetParam());
  TULPOR_REQUIRE_STORE(store);
  Database db(store.target(), {}, 1);
  // The recursive count to two billion would take far longer than the test allows, so only an
  // interrupt can end it in time.
  constexpr const char* kLong =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000000) "
      "SELECT count(*) FROM n";
  // started is set inside the read callback, so interrupt() comes only after the work has begun.
  // The 300 ms sleep lets the statement get under way.
  std::atomic<bool> started{false};
  std::thread stopper([&] {
    while (!started.load())
      std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    db.interrupt();
  });
  const auto begin = std::chrono::steady_clock::now();
  try {
    db.read([&](Connection& c) {
      started = true;
      return c.query_text(kLong);
    });
    ADD_FAILURE() << "the long statement was not interrupted";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Interrupted) << e.what();
  }
  // Joining first guarantees interrupt() has been called before the second part.
  stopper.join();
  // Well before the statement could have finished (minutes).
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
  // The interrupt stays in force: a write issued afterwards also fails with Interrupted.
  try {
    db.write([&](Connection& c) { return c.query_text(kLong); });
    ADD_FAILURE() << "a statement after interrupt() ran";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Interrupted) << e.what();
  }
}

// The retry drill: the first commit of a write is withheld, so the work runs twice and only the
// second run's effects stay; the next write is drilled again; work that commits nothing runs
// once; with the drill off, work runs once.
TEST_P(StoreConformance, RetryDrillRunsEachWriteAgainAndKeepsOnlyTheSecondRun) {
  EngineStore store(GetParam());
  TULPOR_REQUIRE_STORE(store);
  Database db(store.target(), {}, 1);
  db.write([](Connection& c) { c.exec(kSchema); });
  // The guard turns the drill on and switches it off in its destructor. This holds even if an
  // assertion ends the test early.
  struct Drill {
    Drill() { tulpor::db::set_retry_drill(true); }
    ~Drill() { tulpor::db::set_retry_drill(false); }
  } drill;

  int runs = 0;
  // The name and amount record the run number, so the kept row shows which run committed. runs is
  // reset before each write.
  const auto insert = [&](std::int64_t id, const std::string& name) {
    runs = 0;
    db.write([&](Connection& c) {
      ++runs;
      tulpor::db::Transaction tx(c);
      auto s = c.prepare("INSERT INTO items (id, name, amount_uzs) VALUES (?, ?, ?)");
      s.bind(1, id).bind(2, name + " run " + std::to_string(runs)).bind(3, std::int64_t{runs});
      s.step();
      tx.commit();
    });
  };
  const auto name_of = [&](std::int64_t id) {
    return db.read([&](Connection& c) {
      return c.query_text("SELECT name FROM items WHERE id = " + std::to_string(id));
    });
  };
  insert(1, "first");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(name_of(1), "first run 2");
  insert(2, "second");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(name_of(2), "second run 2");
  // One retry is counted for each drilled write: two so far.
  EXPECT_EQ(db.write_retries(), 2u);
  EXPECT_EQ(db.read([](Connection& c) { return c.query_text("SELECT count(*) FROM items"); }), "2");

  // No transaction committed: nothing withheld.
  runs = 0;
  // This work has no Transaction, so there is no commit to withhold and it runs once.
  db.write([&](Connection& c) {
    ++runs;
    c.exec("UPDATE items SET note = 'plain'");
  });
  EXPECT_EQ(runs, 1);

  // With the drill off, the third insert runs once and the retry count stays at 2.
  tulpor::db::set_retry_drill(false);
  insert(3, "third");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(db.write_retries(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreConformance,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& param_info) {
                           return tulpor::testing::engine_name(param_info.param);
                         });

}  // namespace
