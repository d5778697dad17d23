/*
 * Picks the store that a test run uses and gives each data folder its own database on it. The
 * PostgreSQL cluster URL is read once, from an environment variable or from a file named by
 * another; if neither gives one, the run stores on SQLite. On PostgreSQL, database_url names a
 * folder's database by hashing the folder's absolute path and creates it on first use through one
 * shared, locked maintenance connection. When the program ends, that connection's owner drops
 * every database it recorded as made. While any SqliteStoresHere object is alive, on_postgres() is
 * false and the helpers build SQLite URLs and queries instead.
 */
#include "test_database.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "auth/secret_file.h"
#include "db/database_url.h"

namespace tulpor::testing {

namespace fs = std::filesystem;

namespace {

// Removes only trailing newlines, carriage returns and spaces; leading whitespace stays.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
    s.pop_back();
  return s;
}

// "" on a SQLite run.
const std::string& configured_url() {
  // Computed on first call and kept for the process. The direct variable wins over the file. A
  // named file that cannot be opened, or whose first line is blank, throws on that first call.
  static const std::string url = [] {
    if (const char* direct = std::getenv("TULPOR_TEST_DATABASE_URL"); direct && *direct)
      return trimmed(direct);
    if (const char* file = std::getenv("TULPOR_TEST_PG_URL_FILE"); file && *file) {
      std::ifstream in(file);
      std::string line;
      if (!in || !std::getline(in, line) || trimmed(line).empty())
        throw std::runtime_error(std::string("no PostgreSQL cluster URL in ") + file +
                                 " (is the cluster fixture server.pg.cluster.start running?)");
      return trimmed(line);
    }
    return std::string();
  }();
  return url;
}

// These deleters let unique_ptr release libpq connections and results on every path, including the
// throws in run().
struct PgConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// One connection to the maintenance database per test program, opened on first use; the calls
// of several threads take turns.
class Cluster {
 public:
  static Cluster& get() {
    static Cluster cluster;
    return cluster;
  }

  // Holding m_ for the whole call makes threads take turns on the single connection. It reconnects
  // lazily when there is no connection or its status is no longer OK. Any result other than
  // command-ok or rows-returned throws with the SQL and the server's message.
  PgResult run(const std::string& sql) {
    std::lock_guard lock(m_);
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
      conn_.reset(PQconnectdb(cluster_url().c_str()));
      if (PQstatus(conn_.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot reach the PostgreSQL cluster of the tests: " +
                                 std::string(PQerrorMessage(conn_.get())));
    }
    PgResult r(PQexec(conn_.get(), sql.c_str()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw std::runtime_error("cluster statement failed: " + sql + ": " +
                               PQresultErrorMessage(r.get()));
    return r;
  }

  // Names recorded here are dropped by the destructor, and was_made spares database_url a catalog
  // query for them.
  void made(const std::string& name) {
    std::lock_guard lock(m_);
    made_.insert(name);
  }
  bool was_made(const std::string& name) {
    std::lock_guard lock(m_);
    return made_.contains(name);
  }

  // The databases this program made go with it; a server still connected is cut off.
  ~Cluster() {
    // Each failure is swallowed so that one failed drop does not stop the others.
    for (const auto& name : made_) {
      try {
        run("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
      } catch (const std::exception&) {
        // the cluster itself goes at the end of the run
      }
    }
  }

 private:
  std::mutex m_;
  PgConn conn_;
  std::set<std::string> made_;
};

// True when the catalog returns a row for the name.
bool database_exists(const std::string& name) {
  return cluster_query("SELECT 1 FROM pg_database WHERE datname = '" + name + "'").has_value();
}

}  // namespace

namespace {
// Counts live SqliteStoresHere objects rather than holding a flag, so nested overrides unwind
// correctly. Any nonzero count forces SQLite even when a cluster is configured.
std::atomic<int> sqlite_overrides{0};
}

bool have_cluster() {
  return !configured_url().empty();
}

bool on_postgres() {
  return have_cluster() && sqlite_overrides.load() == 0;
}

SqliteStoresHere::SqliteStoresHere() {
  ++sqlite_overrides;
}

SqliteStoresHere::~SqliteStoresHere() {
  --sqlite_overrides;
}

// Throws logic_error on a SQLite run, so PostgreSQL-only helpers fail loudly instead of getting an
// empty URL.
const std::string& cluster_url() {
  if (!have_cluster())
    throw std::logic_error("this run stores on SQLite: no PostgreSQL cluster");
  return configured_url();
}

std::string postgres_url(const std::string& name) {
  const std::string& base = cluster_url();
  const auto query = base.find('?');
  const std::string head = base.substr(0, query);
  const std::string tail = query == std::string::npos ? "" : base.substr(query);
  const auto slash = head.rfind('/');
  if (slash == std::string::npos || slash < head.find("://") + 3)
    return head + "/" + name + tail;
  return head.substr(0, slash + 1) + name + tail;
}

// 64-bit FNV-1a over the bytes of text, printed as 16 lowercase hex digits after the prefix; hex
// holds those 16 digits plus the terminator.
std::string hashed_name(const std::string& prefix, const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return prefix + hex;
}

// The path is made absolute and lexically normalised, so different spellings of one folder map to
// one name, always "t_" plus 16 hex digits.
std::string database_name(const fs::path& data_dir) {
  // Temporary folders are unique, so are their databases.
  return hashed_name("t_", fs::absolute(data_dir).lexically_normal().string());
}

// A database already in the catalog is reused but not recorded, so this program does not drop it
// at exit.
std::string database_url(const fs::path& data_dir) {
  if (!on_postgres())
    return "sqlite:" + (fs::absolute(data_dir) / "tulpor.db").string();
  const std::string name = database_name(data_dir);
  auto& cluster = Cluster::get();
  if (!cluster.was_made(name) && !database_exists(name)) {
    cluster.run("CREATE DATABASE \"" + name + "\"");
    cluster.made(name);
  }
  return postgres_url(name);
}

// Clones the template without an existence check, so an existing name makes run() throw. The clone
// is recorded for dropping.
void copy_database(const std::string& template_name, const fs::path& data_dir) {
  const std::string name = database_name(data_dir);
  auto& cluster = Cluster::get();
  cluster.run("CREATE DATABASE \"" + name + "\" TEMPLATE \"" + template_name + "\"");
  cluster.made(name);
}

tulpor::db::Connection open_store(const fs::path& data_dir, tulpor::db::Connection::Mode mode) {
  // The SQLite file as the server opens it (busy timeout, foreign keys), or the folder's database.
  return tulpor::db::connect(tulpor::db::parse_database_url(database_url(data_dir)), mode);
}

// Gives "" when there is no key: no key file on SQLite, no server_secrets row on PostgreSQL.
std::string signing_key(const fs::path& data_dir) {
  if (!on_postgres())
    return tulpor::auth::read_signing_key_file(data_dir).value_or("");
  auto c = open_store(data_dir);
  auto s = c.prepare("SELECT value FROM server_secrets WHERE name = ?");
  s.bind(1, std::string(tulpor::auth::kSigningKeySecretName));
  return s.step() ? s.column_text(0) : std::string();
}

// Returns base tables that have every listed column, sorted by name; an empty list returns all of
// them. SQLite's own sqlite_ tables and virtual tables are left out.
std::vector<std::string> store_tables(tulpor::db::Connection& c,
                                      const std::vector<std::string>& columns) {
  std::string sql;
  if (on_postgres()) {
    sql =
        "SELECT t.table_name FROM information_schema.tables t WHERE t.table_schema = "
        "current_schema() AND t.table_type = 'BASE TABLE'";
    for (const auto& column : columns)
      sql +=
          " AND EXISTS (SELECT 1 FROM information_schema.columns c WHERE c.table_schema = "
          "t.table_schema AND c.table_name = t.table_name AND c.column_name = '" +
          column + "')";
    sql += " ORDER BY t.table_name";
  } else {
    sql =
        "SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND m.name NOT LIKE "
        "'sqlite_%' AND m.sql NOT LIKE 'CREATE VIRTUAL TABLE%'";
    for (const auto& column : columns)
      sql += " AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = '" + column + "')";
    sql += " ORDER BY m.name";
  }
  auto s = c.prepare(sql);
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.column_text(0));
  return out;
}

void cluster_exec(const std::string& sql) {
  Cluster::get().run(sql);
}

// Returns the first column of the first row as text, or nullopt when the statement returns no
// rows.
std::optional<std::string> cluster_query(const std::string& sql) {
  const auto r = Cluster::get().run(sql);
  if (PQntuples(r.get()) == 0)
    return std::nullopt;
  return std::string(PQgetvalue(r.get(), 0, 0));
}

}  // namespace tulpor::testing
