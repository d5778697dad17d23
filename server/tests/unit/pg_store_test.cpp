// What only PostgreSQL does: serialisable writes that lose to a concurrent transaction are run
// again by Database::write, a bounded number of times; connection errors keep the password out.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.h"
#include "db/database.h"
#include "db/database_url.h"
#include "test_engines.h"

namespace {

using tulpor::db::Connection;
using tulpor::db::Database;
using tulpor::db::DbError;
using tulpor::db::Engine;
using tulpor::db::ErrorKind;
using tulpor::db::kWriteAttempts;
using tulpor::db::Transaction;
using tulpor::testing::EngineStore;

// Reads the counter in a serialisable transaction; `meddle` runs before the write, from another
// connection, as a concurrent request on another instance would; then adds one.
template <typename Meddle>
std::int64_t add_one(Connection& c, Meddle&& meddle) {
  Transaction tx(c);
  const auto n = std::stoll(c.query_text("SELECT n FROM counters WHERE id = 1").value());
  meddle();
  c.prepare("UPDATE counters SET n = ? WHERE id = 1").bind(1, n + 1).step();
  tx.commit();
  return n + 1;
}

TEST(PostgresStore, WriteRunsALosingTransactionAgainAndWins) {
  EngineStore store(Engine::Postgres);
  TULPOR_REQUIRE_STORE(store);
  Database db(store.target(), {}, 1);
  db.write([](Connection& c) {
    c.exec(
        "CREATE TABLE counters (id INTEGER PRIMARY KEY, n BIGINT NOT NULL);"
        "INSERT INTO counters VALUES (1, 0)");
  });
  Connection other = store.connect();

  int attempts = 0;
  const auto result = db.write([&](Connection& c) {
    ++attempts;
    return add_one(c, [&] {
      if (attempts == 1)  // the first attempt's read is overtaken by a committed write
        other.exec("UPDATE counters SET n = n + 100 WHERE id = 1");
    });
  });
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(result, 101);  // the second attempt saw the other write: nothing lost
  EXPECT_EQ(db.write_retries(), 1u);
  EXPECT_EQ(other.query_text("SELECT n FROM counters WHERE id = 1"), "101");
}

TEST(PostgresStore, WriteGivesUpAfterTheBoundWithASerializationError) {
  EngineStore store(Engine::Postgres);
  TULPOR_REQUIRE_STORE(store);
  Database db(store.target(), {}, 1);
  db.write([](Connection& c) {
    c.exec(
        "CREATE TABLE counters (id INTEGER PRIMARY KEY, n BIGINT NOT NULL);"
        "INSERT INTO counters VALUES (1, 0)");
  });
  Connection other = store.connect();

  int attempts = 0;
  try {
    db.write([&](Connection& c) {
      ++attempts;
      return add_one(c, [&] { other.exec("UPDATE counters SET n = n + 100 WHERE id = 1"); });
    });
    ADD_FAILURE() << "every attempt lost, yet write() returned";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Serialization) << e.what();
  }
  EXPECT_EQ(attempts, kWriteAttempts);
  // Only the other connection's writes happened; the writer is usable again.
  EXPECT_EQ(other.query_text("SELECT n FROM counters WHERE id = 1"),
            std::to_string(100 * kWriteAttempts));
  EXPECT_EQ(db.write([](Connection& c) { return add_one(c, [] {}); }), 100 * kWriteAttempts + 1);
}

TEST(PostgresStore, OtherErrorsAreNotRunAgain) {
  EngineStore store(Engine::Postgres);
  TULPOR_REQUIRE_STORE(store);
  Database db(store.target(), {}, 1);
  int attempts = 0;
  EXPECT_THROW(db.write([&](Connection& c) {
    ++attempts;
    Transaction tx(c);
    c.exec("SELECT no_such_column FROM no_such_table");
    tx.commit();
  }),
               DbError);
  EXPECT_EQ(attempts, 1);
}

TEST(PostgresStore, ACommitAfterAFailedStatementIsAnError) {
  // PostgreSQL answers COMMIT with ROLLBACK once a statement of the transaction failed; that
  // must not pass for a commit.
  EngineStore store(Engine::Postgres);
  TULPOR_REQUIRE_STORE(store);
  Connection c = store.connect();
  c.exec("CREATE TABLE t (id INTEGER PRIMARY KEY)");
  Transaction tx(c);
  c.exec("INSERT INTO t VALUES (1)");
  EXPECT_THROW(c.exec("INSERT INTO t VALUES (1)"), DbError);
  EXPECT_THROW(tx.commit(), DbError);
  EXPECT_EQ(c.query_text("SELECT count(*) FROM t"), "0");
}

TEST(PostgresStore, ConnectionErrorsDoNotShowThePassword) {
  const auto cluster = tulpor::testing::test_cluster_url();
  if (!cluster)
    GTEST_SKIP() << "no PostgreSQL test cluster";
  // The cluster's own server with a wrong password, and a port where nothing listens.
  const std::string at = cluster->substr(cluster->find('@'));
  for (const std::string url : {"postgresql://tulpor:Wrong-Secret-77" + at,
                                std::string("postgresql://u:Wrong-Secret-77@127.0.0.1:1/x")}) {
    try {
      tulpor::db::connect(tulpor::db::parse_database_url(url), Connection::Mode::ReadWrite);
      ADD_FAILURE() << "connected with a wrong password";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()).find("Wrong-Secret-77"), std::string::npos) << e.what();
    }
  }
}

TEST(DatabaseUrl, EnginesAndRedaction) {
  using tulpor::db::parse_database_url;
  using tulpor::db::redact_database_url;
  EXPECT_EQ(parse_database_url("sqlite:///var/t.db").file, "/var/t.db");
  EXPECT_EQ(parse_database_url("sqlite:rel.db").engine, Engine::Sqlite);
  const auto pg = parse_database_url("postgresql://u:pw@db.local:5433/tulpor?sslmode=require");
  EXPECT_EQ(pg.engine, Engine::Postgres);
  EXPECT_EQ(pg.url, "postgresql://u:pw@db.local:5433/tulpor?sslmode=require");
  EXPECT_EQ(pg.describe(), "postgresql://u:***@db.local:5433/tulpor?sslmode=require");
  EXPECT_EQ(parse_database_url("postgres://h/db").engine, Engine::Postgres);
  for (const char* bad : {"postgresql://", "sqlite:", "mysql://h/db", "/var/t.db", ""})
    EXPECT_THROW(parse_database_url(bad), tulpor::db::DatabaseUrlError) << bad;

  struct Case {
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://u:s3cret@h:5432/db", "postgresql://u:***@h:5432/db"},
      {"postgresql://u@h/db", "postgresql://u@h/db"},
      {"postgresql://h/db", "postgresql://h/db"},
      {"postgresql://u:p%40ss:w@h/db", "postgresql://u:***@h/db"},
      {"postgresql://u:pw@h/db?password=other&sslmode=disable",
       "postgresql://u:***@h/db?password=***&sslmode=disable"},
      {"postgresql://h/db?sslmode=disable&password=x",
       "postgresql://h/db?sslmode=disable&password=***"},
      {"postgresql://u:pw@h", "postgresql://u:***@h"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(redact_database_url(c.url), c.shown) << c.url;
  // A refused URL's message does not repeat the password either.
  try {
    parse_database_url("mysql://u:s3cret@h/db");
  } catch (const tulpor::db::DatabaseUrlError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
  }
}

}  // namespace
