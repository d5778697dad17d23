#pragma once
// The store a test's server runs on. By default SQLite: the file in the server's data folder, as
// a clinic starts. When the environment names a PostgreSQL cluster (TULPOR_TEST_DATABASE_URL, or
// the file named by TULPOR_TEST_PG_URL_FILE, which the CTest fixture of a run writes), every data
// folder gets a database of its own in that cluster instead: ServerProcess passes its URL with
// --database-url, a restart on the same folder finds the same database, and the databases a test
// program made are dropped when it ends.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"

namespace tulpor::testing {

// Whether this run's servers store on PostgreSQL.
bool on_postgres();
// Whether this run has a PostgreSQL cluster (cluster_url()), even while SqliteStoresHere lives.
bool have_cluster();

// While one lives, this program's servers and demo clinics store on SQLite files even on a
// PostgreSQL run (on_postgres() is false): for a test whose source must be an SQLite store, such
// as copy-store's, which still reaches the run's cluster through cluster_url().
class SqliteStoresHere {
 public:
  SqliteStoresHere();
  ~SqliteStoresHere();
  SqliteStoresHere(const SqliteStoresHere&) = delete;
  SqliteStoresHere& operator=(const SqliteStoresHere&) = delete;
};
// The engine of this run's stores.
inline tulpor::db::Engine store_engine() {
  return on_postgres() ? tulpor::db::Engine::Postgres : tulpor::db::Engine::Sqlite;
}

// The cluster's URL to its maintenance database "postgres" (runs with a cluster only).
const std::string& cluster_url();

// The URL of the database `name` in the cluster.
std::string postgres_url(const std::string& name);

// What the server on `data_dir` stores in, as a --database-url: "sqlite:<data_dir>/tulpor.db",
// or the folder's own PostgreSQL database, created empty when it does not exist yet.
std::string database_url(const std::filesystem::path& data_dir);

// The name of the folder's own PostgreSQL database.
std::string database_name(const std::filesystem::path& data_dir);

// `prefix` and 16 hex digits of a hash of `text`: a database name for any text, within
// PostgreSQL's 63 bytes.
std::string hashed_name(const std::string& prefix, const std::string& text);

// Creates the folder's own database as a copy of `template_name` (which nobody may be connected
// to); it must not exist yet. PostgreSQL runs only.
void copy_database(const std::string& template_name, const std::filesystem::path& data_dir);

// A connection to the store of the server on `data_dir`, the one its --database-url names, for a
// test that reads (or, ReadWrite, seeds) rows beside the running server.
tulpor::db::Connection open_store(
    const std::filesystem::path& data_dir,
    tulpor::db::Connection::Mode mode = tulpor::db::Connection::Mode::ReadOnly);

// The server's token-signing secret: the data folder's jwt-secret file on SQLite, the store's
// server_secrets row on PostgreSQL ("" when there is none yet).
std::string signing_key(const std::filesystem::path& data_dir);

// The store's own tables (not its search indexes), by name; only those that have every column of
// `columns` when given.
std::vector<std::string> store_tables(tulpor::db::Connection& c,
                                      const std::vector<std::string>& columns = {});

// Runs statements on the cluster's maintenance database (CREATE/DROP DATABASE and the like).
void cluster_exec(const std::string& sql);
// The first column of the first row of a query on the maintenance database; nullopt: no row.
std::optional<std::string> cluster_query(const std::string& sql);

}  // namespace tulpor::testing
