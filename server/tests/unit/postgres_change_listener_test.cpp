// Change capture on PostgreSQL against a real cluster (the test run's private one: its URL in
// TULPOR_TEST_DATABASE_URL, or in the file TULPOR_TEST_PG_URL_FILE names): the change trigger of
// the migration, and two listeners on the database (two server instances). The same work on an
// SQLite store with its capture must announce exactly the same records (kinds, rows, rows
// before, column types) to both listeners; a listener whose connection is cut comes back by
// itself and announces the changes committed after that.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/database.h"
#include "db/postgres/change_listener.h"
#include "scratch_store.h"

namespace tulpor::db {
namespace {

using namespace std::chrono_literals;

// The same tables on both engines, with the column types each engine's migrations use.
const Migration kSqliteSchema[] = {
    {1, "fixture",
     "CREATE TABLE queues (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL, "
     "status TEXT NOT NULL, seq INTEGER NOT NULL, share REAL, notes TEXT, "
     "is_void INTEGER NOT NULL DEFAULT 0);"
     "CREATE TABLE emergency_calls (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL, "
     "message TEXT NOT NULL);"
     "CREATE TABLE patients (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL);"},
};
const char* const kPostgresSchema =
    "CREATE TABLE queues (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL, "
    "status TEXT NOT NULL, seq BIGINT NOT NULL, share DOUBLE PRECISION, notes TEXT, "
    "is_void INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE emergency_calls (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL, "
    "message TEXT NOT NULL);"
    "CREATE TABLE patients (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL);";

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cluster's URL (to its maintenance database), or "" when this run has no cluster.
std::string cluster_url() {
  if (const char* direct = std::getenv("TULPOR_TEST_DATABASE_URL"); direct && *direct)
    return direct;
  if (const char* file = std::getenv("TULPOR_TEST_PG_URL_FILE"); file && *file) {
    std::string url = read_file(file);
    while (!url.empty() && (url.back() == '\n' || url.back() == '\r'))
      url.pop_back();
    return url;
  }
  return "";
}

// `url` naming database `name` instead of its own.
std::string with_database(const std::string& url, const std::string& name) {
  const auto query = url.find('?');
  const auto slash = url.rfind('/', query);
  return url.substr(0, slash + 1) + name + (query == std::string::npos ? "" : url.substr(query));
}

struct FinishConnection {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Pg = std::unique_ptr<PGconn, FinishConnection>;

Pg connect(const std::string& url) {
  Pg c(PQconnectdb(url.c_str()));
  if (PQstatus(c.get()) != CONNECTION_OK)
    throw std::runtime_error(PQerrorMessage(c.get()));
  return c;
}

// Runs `sql`; false (with the message in `error`) when it fails.
bool exec(PGconn* c, const std::string& sql, std::string* error = nullptr) {
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c, sql.c_str()), &PQclear);
  const auto status = PQresultStatus(r.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
    return true;
  if (error)
    *error = PQresultErrorMessage(r.get());
  return false;
}

void exec_or_throw(PGconn* c, const std::string& sql) {
  std::string error;
  if (!exec(c, sql, &error))
    throw std::runtime_error(error);
}

// A change as one comparable line.
std::string line(const RowChange& c) {
  std::string columns;
  if (c.columns)
    for (const auto& col : *c.columns)
      columns += col.name + ":" + col.type + " ";
  return c.table + " " + std::string(change_kind_name(c.kind)) + " " + c.record.dump() +
         " before " + c.old_record.dump() + " columns " + columns;
}

// What one listener announced, for a test thread to wait on.
class Announced {
 public:
  ChangeSink sink() {
    return [this](std::vector<RowChange> changes) {
      std::lock_guard lock(mutex_);
      for (auto& c : changes)
        changes_.push_back(std::move(c));
      cv_.notify_all();
    };
  }
  // Waits for the emergency call `marker` and returns what came before it (and forgets it all).
  std::vector<std::string> until_marker(const std::string& marker) {
    std::unique_lock lock(mutex_);
    const auto is_marker = [&](const RowChange& c) {
      return c.table == "emergency_calls" && c.record.is_object() && c.record["id"] == marker;
    };
    const bool seen = cv_.wait_for(lock, 15s, [&] {
      for (const auto& c : changes_)
        if (is_marker(c))
          return true;
      return false;
    });
    std::vector<std::string> out;
    if (!seen) {
      out.push_back("(no marker " + marker + " within 15 s)");
      return out;
    }
    for (const auto& c : changes_) {
      if (is_marker(c))
        break;
      out.push_back(line(c));
    }
    changes_.clear();
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<RowChange> changes_;
};

class PostgresChangeListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string cluster = cluster_url();
    if (cluster.empty())
      GTEST_SKIP() << "no PostgreSQL cluster in this run (TULPOR_TEST_PG_URL_FILE)";
    name_ = "tulpor_capture_" + std::to_string(std::random_device{}());
    admin_ = connect(cluster);
    exec_or_throw(admin_.get(), "CREATE DATABASE " + name_);
    url_ = with_database(cluster, name_);
    pg_ = connect(url_);
    exec_or_throw(pg_.get(), kPostgresSchema);
    exec_or_throw(pg_.get(),
                  read_file(std::string(TULPOR_SOURCE_DIR) +
                            "/server/migrations/postgresql/0021_change_notifications.sql"));
  }
  void TearDown() override {
    listeners_.clear();
    pg_.reset();
    if (admin_)
      exec(admin_.get(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }

  postgres::ChangeListener& listen(Announced& into) {
    // Transactions are announced when their end notification arrives, never because the
    // connection fell quiet: a missing end shows as a marker that does not arrive.
    postgres::ChangeListener::Options options;
    options.quiet = std::chrono::hours(1);
    listeners_.push_back(std::make_unique<postgres::ChangeListener>(url_, into.sink(), options));
    EXPECT_TRUE(listeners_.back()->listening());
    return *listeners_.back();
  }

  // Commits an emergency call that tells the listeners everything before it has arrived.
  std::string mark() {
    const std::string id = "marker-" + std::to_string(++markers_);
    exec_or_throw(pg_.get(), "INSERT INTO emergency_calls VALUES ('" + id + "', 'c0', 'm')");
    return id;
  }

  std::string name_;
  std::string url_;
  Pg admin_;
  Pg pg_;
  std::vector<std::unique_ptr<postgres::ChangeListener>> listeners_;
  int markers_ = 0;
};

TEST_F(PostgresChangeListenerTest, EveryListenerAnnouncesWhatTheSqliteCaptureAnnounces) {
  testing::ScratchFolder folder("pg-capture");
  Database sqlite(folder.path() / "t.db", kSqliteSchema, 1);
  std::vector<RowChange> from_sqlite;
  sqlite.set_change_sink([&](std::vector<RowChange> changes) {
    for (auto& c : changes)
      from_sqlite.push_back(std::move(c));
  });
  Announced a, b;  // two server instances on the one database
  listen(a);
  listen(b);

  const std::string cyrillic_note = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i)
      s += "ж";  // 10 000 bytes: the row goes in parts
    return s;
  }();
  struct Step {
    const char* name;
    std::string sql;  // one transaction, the same text on both engines
  };
  const std::vector<Step> steps = {
      {"insert", "INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, 0.5, NULL, 0)"},
      {"insert and updates: one insert of the committed row",
       "INSERT INTO queues VALUES ('q2', 'c1', 'waiting', 2, NULL, 'Oʻzbek', 0);"
       "UPDATE queues SET status = 'called' WHERE id = 'q2';"
       "UPDATE queues SET status = 'serving', is_void = 1 WHERE id = 'q2'"},
      {"updates: one update with the row before the transaction",
       "UPDATE queues SET status = 'served', share = 2 WHERE id = 'q1';"
       "UPDATE queues SET status = 'left' WHERE id = 'q1'"},
      {"insert and delete: nothing",
       "INSERT INTO queues VALUES ('q3', 'c1', 'waiting', 3, NULL, NULL, 0);"
       "DELETE FROM queues WHERE id = 'q3'"},
      {"update and delete: a delete of the row before",
       "UPDATE queues SET status = 'served' WHERE id = 'q2'; DELETE FROM queues WHERE id = 'q2'"},
      {"delete and insert again",
       "DELETE FROM queues WHERE id = 'q1';"
       "INSERT INTO queues VALUES ('q1', 'c2', 'waiting', 9, NULL, NULL, 0)"},
      {"a statement over several rows",
       "INSERT INTO queues VALUES ('q4', 'c1', 'waiting', 4, NULL, NULL, 0);"
       "UPDATE queues SET seq = seq + 10"},
      {"a savepoint rolled back",
       "SAVEPOINT s; INSERT INTO queues VALUES ('q5', 'c1', 'waiting', 5, NULL, NULL, 0);"
       "ROLLBACK TO SAVEPOINT s; RELEASE SAVEPOINT s;"
       "INSERT INTO queues VALUES ('q6', 'c1', 'waiting', 6, NULL, NULL, 0)"},
      {"long rows, before and after",
       "INSERT INTO queues VALUES ('q7', 'c1', 'waiting', 7, NULL, '" + cyrillic_note + "', 0)"},
      {"long rows, before and after (update)",
       "UPDATE queues SET status = 'called' WHERE id = 'q7'"},
      {"a table of inserts only; a table not watched",
       "INSERT INTO emergency_calls VALUES ('e1', 'c1', 'Tez yordam kerak!');"
       "UPDATE emergency_calls SET message = 'Tez!' WHERE id = 'e1';"
       "INSERT INTO patients VALUES ('p1', 'c1'); UPDATE patients SET clinic_id = 'c2'"},
      {"updates and deletes of a table of inserts only: nothing",
       "UPDATE emergency_calls SET message = 'x'; DELETE FROM emergency_calls WHERE id = 'e1'"},
  };
  for (const auto& step : steps) {
    from_sqlite.clear();
    sqlite.write([&](Connection& c) {
      Transaction tx(c);
      c.exec(step.sql);
      tx.commit();
    });
    std::vector<std::string> expected;
    for (const auto& c : from_sqlite)
      expected.push_back(line(c));
    exec_or_throw(pg_.get(), "BEGIN; " + step.sql + "; COMMIT");
    const std::string marker = mark();
    EXPECT_EQ(a.until_marker(marker), expected) << step.name;
    EXPECT_EQ(b.until_marker(marker), expected) << step.name << " (second listener)";
  }

  // A transaction that does not commit announces nothing.
  std::string error;
  EXPECT_FALSE(exec(pg_.get(),
                    "BEGIN; INSERT INTO queues VALUES ('q8', 'c1', 'waiting', 8, NULL, NULL, 0);"
                    "INSERT INTO queues VALUES ('q8', 'c1', 'waiting', 8, NULL, NULL, 0)",
                    &error));
  exec_or_throw(pg_.get(), "ROLLBACK");
  const std::string marker = mark();
  EXPECT_EQ(a.until_marker(marker), std::vector<std::string>{});
  EXPECT_EQ(b.until_marker(marker), std::vector<std::string>{});
}

TEST_F(PostgresChangeListenerTest, AListenerWhoseConnectionIsCutComesBack) {
  Announced a;
  auto& listener = listen(a);
  ASSERT_EQ(listener.connections(), 1u);
  exec_or_throw(
      pg_.get(),
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
      "WHERE application_name = 'tulpor-server realtime' AND datname = current_database()");
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (listener.connections() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_EQ(listener.connections(), 2u);
  EXPECT_TRUE(listener.listening());

  exec_or_throw(pg_.get(), "INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, NULL, NULL, 0)");
  const auto after = a.until_marker(mark());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0].find("queues INSERT"), std::string::npos) << after[0];
}

TEST(PostgresChangeListener, AnUnreachableDatabaseHoldsNeitherTheStartNorTheStop) {
  // A port nobody listens on: the constructor returns after the first failed attempt (not after
  // its wait for a LISTEN), the listener keeps trying in the background, and the destructor ends
  // it. A hang here is a hang of the server's start or stop; the test's time limit catches it.
  postgres::ChangeListener::Options options;
  options.wait_for_listen = std::chrono::hours(1);
  postgres::ChangeListener listener("postgresql://nobody@127.0.0.1:1/none", {}, options);
  EXPECT_FALSE(listener.listening());
  EXPECT_EQ(listener.connections(), 0u);
}

}  // namespace
}  // namespace tulpor::db
