#pragma once
// The stores a test runs on: an SQLite file in a scratch folder, and a fresh database in the
// test run's PostgreSQL cluster when there is one (its URL in the file TULPOR_TEST_PG_URL_FILE
// names, or in TULPOR_TEST_PG_URL). A PostgreSQL case without a cluster is skipped, saying so.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "db/connection.h"
#include "db/database_url.h"
#include "scratch_store.h"

namespace tulpor::testing {

// The cluster's URL, or nullopt when the run has none.
inline std::optional<std::string> test_cluster_url() {
  if (const char* url = std::getenv("TULPOR_TEST_PG_URL"); url && *url)
    return std::string(url);
  if (const char* file = std::getenv("TULPOR_TEST_PG_URL_FILE"); file && *file) {
    std::ifstream in(file);
    std::string url;
    if (std::getline(in, url) && !url.empty())
      return url;
  }
  return std::nullopt;
}

// `url` naming database `name` instead of its own.
inline std::string url_with_database(const std::string& url, const std::string& name) {
  const auto host = url.find("://") + 3;
  const auto path = url.find('/', host);
  const auto query = url.find('?', host);
  const std::string base = url.substr(0, std::min(path, query));
  const std::string params = query == std::string::npos ? "" : url.substr(query);
  return base + "/" + name + params;
}

// A database of its own in the cluster, dropped with the object.
class PgScratchDatabase {
 public:
  explicit PgScratchDatabase(const std::string& cluster_url)
      : cluster_url_(cluster_url),
        name_("tulpor_t_" + std::to_string(std::random_device{}()) +
              std::to_string(std::random_device{}())) {
    admin().exec("CREATE DATABASE " + name_);
    url_ = url_with_database(cluster_url_, name_);
  }
  ~PgScratchDatabase() {
    try {
      admin().exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
    }
  }
  PgScratchDatabase(const PgScratchDatabase&) = delete;
  PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;
  const std::string& url() const { return url_; }

 private:
  tulpor::db::Connection admin() const {
    return tulpor::db::connect(tulpor::db::parse_database_url(cluster_url_),
                               tulpor::db::Connection::Mode::ReadWrite);
  }
  std::string cluster_url_;
  std::string name_;
  std::string url_;
};

// One store of either engine for a test.
class EngineStore {
 public:
  explicit EngineStore(tulpor::db::Engine engine) : folder_("engine") {
    if (engine == tulpor::db::Engine::Sqlite) {
      target_ = tulpor::db::sqlite_file(folder_.path() / "t.db");
      available_ = true;
      return;
    }
    if (auto url = test_cluster_url()) {
      pg_.emplace(*url);
      target_ = tulpor::db::parse_database_url(pg_->url());
      available_ = true;
    }
  }
  bool available() const { return available_; }
  const tulpor::db::DatabaseTarget& target() const { return target_; }
  tulpor::db::Connection connect(
      tulpor::db::Connection::Mode mode = tulpor::db::Connection::Mode::ReadWrite) const {
    return tulpor::db::connect(target_, mode);
  }

 private:
  ScratchFolder folder_;
  std::optional<PgScratchDatabase> pg_;
  tulpor::db::DatabaseTarget target_;
  bool available_ = false;
};

inline const char* engine_name(tulpor::db::Engine engine) {
  return engine == tulpor::db::Engine::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace tulpor::testing

// Skips a PostgreSQL case when the run has no cluster.
#define TULPOR_REQUIRE_STORE(store)                                                 \
  do {                                                                              \
    if (!(store).available())                                                       \
      GTEST_SKIP() << "no PostgreSQL test cluster (TULPOR_TEST_PG_URL_FILE unset)"; \
  } while (0)
