// The server's route list (api/route_list.h): built from the router as the server builds it, and
// the copy the interface's tests read is that list.
#include "api/route_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "db/migrations.h"

namespace tulpor::api {
namespace {

const std::vector<RouteShape>& routes() {
  static const auto all = server_routes(tulpor::db::embedded_migrations(tulpor::db::Engine::Sqlite));
  return all;
}

bool listed(const std::string& method, const std::string& pattern) {
  return std::find(routes().begin(), routes().end(), RouteShape{method, pattern}) != routes().end();
}

TEST(RouteList, HoldsEveryGroupOnceInOrder) {
  // One of each kind of registration: the public API, the signed-in groups, the sign-in service
  // and the sandbox provider's page.
  EXPECT_TRUE(listed("GET", "/api/v1/health"));
  EXPECT_TRUE(listed("DELETE", "/api/v1/patients/:id"));
  EXPECT_TRUE(listed("PATCH", "/api/v1/queues/:id/skip"));
  EXPECT_TRUE(listed("POST", "/auth/v1/token"));
  EXPECT_TRUE(listed("GET", "/sandbox/pay/:id"));
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& r : routes())
    EXPECT_TRUE(seen.emplace(r.method, r.pattern).second) << r.method << " " << r.pattern;
  EXPECT_TRUE(std::is_sorted(routes().begin(), routes().end(), [](const auto& a, const auto& b) {
    return std::tie(a.pattern, a.method) < std::tie(b.pattern, b.method);
  }));
}

TEST(RouteList, TheInterfacesCopyIsCurrent) {
  const std::string file = TULPOR_SOURCE_DIR "/packages/api-client/src/testing/server-routes.json";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  const auto copy = nlohmann::json::parse(in, nullptr, false);
  EXPECT_EQ(copy, route_list_json(routes()))
      << file << " is not the server's route list; write it anew with\n"
      << "  build/bin/tulpor-server routes > packages/api-client/src/testing/server-routes.json";
}

}  // namespace
}  // namespace tulpor::api
