// The stop is bounded: SIGTERM ends the real binary even while requests are deep in a long
// database statement, by interrupting that work once the grace is over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/sqlite/sqlite.h"
#include "demo_clinic.h"
#include "http_client.h"
#include "server_process.h"
#include "test_database.h"

namespace tulpor::testing {
namespace {

// CPU time (user + system) the process has used, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name (which may hold spaces) start after the last ')'.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14)
      utime = std::stol(field);
    if (i == 15)
      stime = std::stol(field);
  }
  return utime + stime;
}

// Patients written straight into the store (the search index's triggers off for this
// connection: the search below does not use the index).
void seed_patients(const std::filesystem::path& data_dir, int count) {
  auto c = open_store(data_dir, db::Connection::Mode::ReadWrite);
  if (on_postgres())
    c.exec("SET session_replication_role = replica");  // no triggers for this session
  else
    ASSERT_EQ(sqlite3_db_config(db::sqlite::handle(c), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr),
              SQLITE_OK);
  c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) +
         ") INSERT INTO patients (id, clinic_id, full_name, search_name) "
         "SELECT 'seeded-' || i, (SELECT id FROM clinics ORDER BY created_at LIMIT 1), "
         "'Abdulla Karimov ' || i, 'abdulla karimov ' || i FROM n");
  // Into the main file now, so the server's stop does not spend its time on it.
  if (!on_postgres())
    c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Whether the server is deep in the searches: on SQLite it has spent a second of CPU on them
// (the engine runs in its process); on PostgreSQL they are running in the database.
bool searching(const ServerProcess& server, const std::filesystem::path& data_dir, long before) {
  if (!on_postgres())
    return cpu_ticks(server.pid()) >= before + ::sysconf(_SC_CLK_TCK);
  auto c = open_store(data_dir);
  return c.query_text(
              "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
              "AND state = 'active' AND pid <> pg_backend_pid() AND query LIKE "
              "'%patients%'")
             .value_or("0") != "0";
}

TEST(StopBound, SigtermEndsRequestsStuckInTheDatabase) {
  TempDir dir;
  const auto data = dir.path() / "data";
  clinic::copy_prepared_demo(data, true);
  ServerProcess server(data, {"--demo"});
  const auto tokens = clinic::renew_demo_sessions(server.port());
  seed_patients(data, 1'000'000);

  // Every word of the text is short, so the search reads every patient of the clinic and tests
  // each against every word: seconds of work per request, far longer than the stop's grace.
  std::string q = "a";
  for (int i = 1; i < 50; ++i)
    q += "%20a";
  std::vector<std::unique_ptr<Connection>> searches;
  const long before = cpu_ticks(server.pid());
  for (int i = 0; i < 2; ++i) {
    searches.push_back(std::make_unique<Connection>(server.port()));
    searches.back()->send_raw("GET /api/v1/patients?pageSize=5&q=" + q +
                              " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                              tokens.at("receptionist") + "\r\n\r\n");
  }
  const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!searching(server, data, before) && std::chrono::steady_clock::now() < ceiling)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(searching(server, data, before));

  // The grace passes, the statements are interrupted, the process ends normally.
  EXPECT_EQ(server.stop(SIGTERM, std::chrono::seconds(30)), 0);
  const auto log = server.stderr_text();
  EXPECT_NE(log.find("interrupting their database work"), std::string::npos) << log;
  EXPECT_NE(log.find("tulpor-server: stopped"), std::string::npos) << log;
}

}  // namespace
}  // namespace tulpor::testing
