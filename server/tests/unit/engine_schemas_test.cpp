// The two engines' schemas and the SQL pieces that differ between them (db/dialect.h): the
// migration lists pair up, migrate() takes turns on PostgreSQL, the migrated schemas have the same
// tables, columns and indexes (read from each engine's own catalog), the append-only ledger holds
// on both, and each dialect piece gives the same rows on both.
//
// The PostgreSQL cases run when the run has a cluster (TULPOR_TEST_DATABASE_URL, or the file named
// by TULPOR_TEST_PG_URL_FILE that the pg_cluster fixture writes: a URL to the maintenance
// database); each makes a database of its own and drops it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "db/database_url.h"
#include "db/dialect.h"
#include "db/migrations.h"
#include "db/search_fold.h"

namespace {

namespace db = tulpor::db;
using db::Engine;

// The run's cluster, as a URL to its maintenance database; empty when the run has none.
const std::string& cluster_url() {
  static const std::string url = [] {
    if (const char* direct = std::getenv("TULPOR_TEST_DATABASE_URL"); direct && *direct)
      return std::string(direct);
    const char* file = std::getenv("TULPOR_TEST_PG_URL_FILE");
    std::string line;
    if (file && *file) {
      std::ifstream in(file);
      std::getline(in, line);
    }
    return line;
  }();
  return url;
}

bool on_postgres() {
  return !cluster_url().empty();
}

// The cluster's URL with another database name.
std::string database_url(const std::string& name) {
  const std::string& url = cluster_url();
  const auto host = url.find("://") + 3;
  const auto path = url.find('/', host);
  const auto query = url.find('?', host);
  return url.substr(0, path == std::string::npos ? query : path) + "/" + name +
         (query == std::string::npos ? "" : url.substr(query));
}

void cluster_exec(const std::string& sql) {
  auto c = db::connect(db::parse_database_url(cluster_url()), db::Connection::Mode::ReadWrite);
  c.exec(sql);
}

// Structures one engine keeps for itself: SQLite's own tables, the FTS5 table of the patient
// search with its shadow tables and key table; PostgreSQL's trigram indexes, which index the
// patients' columns themselves.
bool engine_own_table(const std::string& name) {
  return name.starts_with("sqlite_") || name.starts_with("patient_search");
}
bool engine_own_index(const std::string& name) {
  return name.starts_with("sqlite_autoindex_") || name.ends_with("_trgm") ||
         name.ends_with("_pkey") || name.ends_with("_key");
}

// A fresh, empty store of each engine, removed at the end.
class ScratchSqlite {
 public:
  ScratchSqlite() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("tulpor-schema-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  ~ScratchSqlite() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  db::Connection connect() const {
    return db::connect(db::sqlite_file(dir_ / "store.db"), db::Connection::Mode::ReadWrite);
  }

 private:
  std::filesystem::path dir_;
};

class ScratchPostgres {
 public:
  ScratchPostgres() {
    std::random_device rd;
    name_ = "schema_" + std::to_string(rd()) + "_" + std::to_string(rd());
    cluster_exec("CREATE DATABASE " + name_);
  }
  ~ScratchPostgres() {
    try {
      cluster_exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
    }
  }
  db::Connection connect() const {
    return db::connect(db::parse_database_url(database_url(name_)),
                       db::Connection::Mode::ReadWrite);
  }

 private:
  std::string name_;
};

#define NEEDS_POSTGRES()                                              \
  do {                                                                \
    if (!on_postgres())                                               \
      GTEST_SKIP() << "no PostgreSQL cluster in this run (pg label)"; \
  } while (false)

std::vector<std::string> texts(db::Connection& c, const std::string& sql) {
  std::vector<std::string> out;
  auto s = c.prepare(sql);
  while (s.step())
    out.push_back(s.column_text(0));
  return out;
}

// table -> its columns in order, with the declared type of each, from the engine's catalog.
using Columns = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

Columns columns_of(db::Connection& c) {
  Columns out;
  if (c.engine() == Engine::Sqlite) {
    for (const auto& table :
         texts(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      if (engine_own_table(table))
        continue;
      auto s = c.prepare("SELECT name, upper(type) FROM pragma_table_info(?1) ORDER BY cid");
      s.bind(1, table);
      while (s.step())
        out[table].emplace_back(s.column_text(0), s.column_text(1));
    }
    return out;
  }
  auto s = c.prepare(
      "SELECT table_name, column_name, data_type FROM information_schema.columns "
      "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position");
  while (s.step()) {
    // SQLite's implicit rowid, explicit on PostgreSQL where lists order by it.
    if (s.column_text(1) == "rowid")
      continue;
    out[s.column_text(0)].emplace_back(s.column_text(1), s.column_text(2));
  }
  return out;
}

std::set<std::string> indexes_of(db::Connection& c) {
  const auto names =
      c.engine() == Engine::Sqlite
          ? texts(c, "SELECT name FROM sqlite_master WHERE type = 'index'")
          : texts(c, "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
  std::set<std::string> out;
  for (const auto& name : names)
    if (!engine_own_index(name))
      out.insert(name);
  return out;
}

TEST(EngineMigrations, BothEnginesHaveTheSameVersionsAndNames) {
  const auto sqlite = db::embedded_migrations(Engine::Sqlite);
  const auto postgres = db::embedded_migrations(Engine::Postgres);
  std::vector<std::string> a, b;
  for (const auto& m : sqlite)
    a.push_back(std::to_string(m.version) + "_" + std::string(m.name));
  for (const auto& m : postgres)
    b.push_back(std::to_string(m.version) + "_" + std::string(m.name));
  EXPECT_EQ(a, b) << "every migration needs both files: server/migrations/NNNN_name.sql and "
                     "server/migrations/postgresql/NNNN_name.sql";
  ASSERT_FALSE(a.empty());
  for (std::size_t i = 0; i < std::min(sqlite.size(), postgres.size()); ++i)
    EXPECT_NE(sqlite[i].sql, postgres[i].sql) << a[i] << ": the same text for both engines";
}

TEST(EngineSchemas, MigratedSchemasHaveTheSameTablesColumnsAndIndexes) {
  NEEDS_POSTGRES();
  ScratchSqlite lite;
  ScratchPostgres pg;
  auto s = lite.connect();
  auto p = pg.connect();
  db::migrate(s, db::embedded_migrations(Engine::Sqlite));
  db::migrate(p, db::embedded_migrations(Engine::Postgres));

  const Columns on_sqlite = columns_of(s);
  const Columns on_postgres = columns_of(p);
  std::vector<std::string> tables_s, tables_p;
  for (const auto& [t, _] : on_sqlite)
    tables_s.push_back(t);
  for (const auto& [t, _] : on_postgres)
    tables_p.push_back(t);
  ASSERT_EQ(tables_s, tables_p);

  // The same columns in the same order; SQLite's INTEGER is a 64-bit BIGINT there (money is
  // 64-bit), its TEXT a text, and a measure's DOUBLE PRECISION (vital signs) the same.
  const std::map<std::string, std::string> type_on_postgres = {
      {"INTEGER", "bigint"}, {"TEXT", "text"}, {"DOUBLE PRECISION", "double precision"}};
  for (const auto& [table, cols] : on_sqlite) {
    const auto& other = on_postgres.at(table);
    ASSERT_EQ(cols.size(), other.size()) << table;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      EXPECT_EQ(cols[i].first, other[i].first) << table << " column " << i;
      EXPECT_EQ(type_on_postgres.at(cols[i].second), other[i].second)
          << table << "." << cols[i].first;
    }
  }
  EXPECT_EQ(indexes_of(s), indexes_of(p));
  EXPECT_EQ(texts(s, "SELECT name FROM schema_migrations ORDER BY version"),
            texts(p, "SELECT name FROM schema_migrations ORDER BY version"));
}

// Instances starting together on one new database: the advisory lock makes them take turns, so
// every migration is applied once and every start succeeds.
TEST(EngineSchemas, InstancesStartingTogetherApplyEachMigrationOnce) {
  NEEDS_POSTGRES();
  ScratchPostgres pg;
  const auto migrations = db::embedded_migrations(Engine::Postgres);
  constexpr int kInstances = 4;
  std::atomic<int> failures{0};
  std::atomic<std::size_t> applied{0};
  std::vector<std::string> errors(kInstances);
  {
    std::vector<std::jthread> starts;
    for (int i = 0; i < kInstances; ++i) {
      starts.emplace_back([&, i] {
        try {
          auto c = pg.connect();
          applied += db::migrate(c, migrations).applied.size();
        } catch (const std::exception& e) {
          errors[i] = e.what();
          ++failures;
        }
      });
    }
  }
  for (const auto& e : errors)
    EXPECT_EQ(e, "");
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(applied.load(), migrations.size());
  auto c = pg.connect();
  EXPECT_EQ(texts(c, "SELECT count(*) FROM schema_migrations"),
            std::vector<std::string>{std::to_string(migrations.size())});
}

// Each engine's store refuses to change or remove a ledger row, as a constraint violation.
TEST(EngineSchemas, LedgerRowsAreAppendOnlyOnBothEngines) {
  ScratchSqlite lite;
  std::optional<ScratchPostgres> pg;
  std::vector<db::Connection> stores;
  stores.push_back(lite.connect());
  if (on_postgres()) {
    pg.emplace();
    stores.push_back(pg->connect());
  }
  for (auto& c : stores) {
    SCOPED_TRACE(c.engine() == Engine::Sqlite ? "SQLite" : "PostgreSQL");
    db::migrate(c, db::embedded_migrations(c.engine()));
    c.exec(
        "INSERT INTO clinics (id, name, slug) VALUES ('c1', 'Klinika', 'klinika');"
        "INSERT INTO ledger_postings (id, clinic_id, register, kind, created_at) "
        "VALUES ('p1', 'c1', 'reception', 'payment', '2026-01-01T00:00:00.000Z');"
        "INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs) "
        "VALUES ('p1', 'c1', 'drawer:reception', 5000), ('p1', 'c1', 'revenue', -5000);");
    const std::vector<std::string> refused = {
        "UPDATE ledger_postings SET reason = 'x'",
        "DELETE FROM ledger_postings",
        "UPDATE ledger_entries SET amount_uzs = 1",
        "DELETE FROM ledger_entries",
    };
    for (const auto& sql : refused) {
      try {
        c.exec(sql);
        ADD_FAILURE() << sql << " was allowed";
      } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Constraint) << sql << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find("append-only"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(texts(c, "SELECT count(*) FROM ledger_entries"), std::vector<std::string>{"2"});
  }
}

// The dialect's pieces give the same rows on both engines.
TEST(EngineDialect, PiecesGiveTheSameRowsOnBothEngines) {
  NEEDS_POSTGRES();
  ScratchSqlite lite;
  ScratchPostgres pg;
  auto s = lite.connect();
  auto p = pg.connect();
  const auto rows = [](db::Connection& c, const std::string& sql,
                       const std::vector<std::string>& binds) {
    std::vector<std::string> out;
    auto st = c.prepare(sql);
    for (std::size_t i = 0; i < binds.size(); ++i)
      st.bind(static_cast<int>(i + 1), binds[i]);
    while (st.step())
      out.push_back(st.column_is_null(0) ? "NULL" : st.column_text(0));
    return out;
  };
  struct Case {
    const char* what;
    std::function<std::string(Engine)> sql;
    std::vector<std::string> binds;
    std::vector<std::string> expected;
  };
  const std::string doc = R"({"price_uzs": 125000, "name": "Ko'rik", "uz-Latn": "Tong",
                              "none": null, "list": [1, 2]})";
  const std::vector<Case> cases = {
      {"a number member",
       [](Engine e) { return "SELECT " + db::dialect::json_member(e, "?1", "price_uzs"); },
       {doc},
       {"125000"}},
      {"a text member",
       [](Engine e) { return "SELECT " + db::dialect::json_member(e, "?1", "name"); },
       {doc},
       {"Ko'rik"}},
      {"a member named with a dash",
       [](Engine e) { return "SELECT " + db::dialect::json_member(e, "?1", "uz-Latn"); },
       {doc},
       {"Tong"}},
      {"a null member",
       [](Engine e) { return "SELECT " + db::dialect::json_member(e, "?1", "none"); },
       {doc},
       {"NULL"}},
      {"a missing member",
       [](Engine e) { return "SELECT " + db::dialect::json_member(e, "?1", "absent"); },
       {doc},
       {"NULL"}},
      {"array values in order",
       [](Engine e) {
         return "SELECT CAST(v.value AS TEXT) FROM " + db::dialect::json_array_values(e, "?1", "v");
       },
       {R"([1, "b", 7])"},
       {"1", "b", "7"}},
      {"a number found among array values",
       [](Engine e) {
         return "SELECT 1 WHERE EXISTS (SELECT 1 FROM " +
                db::dialect::json_array_values(e, "?1", "d") +
                " WHERE CAST(d.value AS TEXT) = CAST(?2 AS TEXT))";
       },
       {"[1,2,5]", "5"},
       {"1"}},
      {"a number missing from array values",
       [](Engine e) {
         return "SELECT 1 WHERE EXISTS (SELECT 1 FROM " +
                db::dialect::json_array_values(e, "?1", "d") +
                " WHERE CAST(d.value AS TEXT) = CAST(?2 AS TEXT))";
       },
       {"[1,2,5]", "6"},
       {}},
      {"LIKE patterns over array values",
       [](Engine e) {
         return "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM " +
                db::dialect::json_array_values(e, "?1", "w") +
                " WHERE ?2 NOT LIKE w.value ESCAPE '\\')";
       },
       {R"(["%bek%", "%tosh%"])", "toshmatov bekzod"},
       {"1"}},
      {"a position found",
       [](Engine e) { return "SELECT " + db::dialect::position_of(e, "?1", "?2"); },
       {"o'g'li", "g'l"},
       {"3"}},
      {"a position of a Cyrillic part",
       [](Engine e) { return "SELECT " + db::dialect::position_of(e, "?1", "?2"); },
       {"қўчқор", "чқ"},
       {"3"}},
      {"no position",
       [](Engine e) { return "SELECT " + db::dialect::position_of(e, "?1", "?2"); },
       {"abc", "%"},
       {"0"}},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(rows(s, k.sql(Engine::Sqlite), k.binds), k.expected) << k.what << " on SQLite";
    EXPECT_EQ(rows(p, k.sql(Engine::Postgres), k.binds), k.expected) << k.what << " on PostgreSQL";
  }
}

// search_fold in SQL (PostgreSQL's migration 0015; SQLite's connections register the code's)
// folds as the code does, so the names a migration folded match what the server writes.
TEST(EngineDialect, SearchFoldInSqlEqualsTheCode) {
  NEEDS_POSTGRES();
  ScratchSqlite lite;
  ScratchPostgres pg;
  auto s = lite.connect();
  auto p = pg.connect();
  db::migrate(p, db::embedded_migrations(Engine::Postgres));
  const std::vector<std::string> names = {
      "Toshmatov Bekzod",    "TOSHMATOV bekzod",
      "Oʻgʻiloy Gʻulomova",  "O‘g‘il O’g’il O`g`il",
      "ÀÉÎÕÜ Þ × ÷",         "БЕКЗОД Ёқубов",
      "ЎҒИЛ ҚЎЧҚОР ҲАМРОЕВ", "ѠѢѤ ӀӁӃ ӐӒ Ӿ",
      "plain 123 +998-90",   "",
  };
  for (const auto& name : names) {
    for (auto* c : {&s, &p}) {
      auto st = c->prepare("SELECT search_fold(?1)");
      st.bind(1, name);
      ASSERT_TRUE(st.step());
      EXPECT_EQ(st.column_text(0), db::search_fold(name))
          << name << (c->engine() == Engine::Sqlite ? " on SQLite" : " on PostgreSQL");
    }
  }
}

}  // namespace
