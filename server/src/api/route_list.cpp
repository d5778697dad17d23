/*
 * Lists the server's routes by building a real router over a throwaway database in a temporary
 * folder and reading back each route's method and pattern. ScratchFolder owns that folder, and
 * server_routes keeps the database, services and router in an inner scope so they are destroyed
 * before the folder is removed.
 */
#include "api/route_list.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>

#include "api/payment_qr/sandbox_gateway.h"
#include "api/routes.h"
#include "auth/service.h"
#include "db/database.h"
#include "storage/service.h"

namespace tulpor::api {

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tulpor-routes-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so `pattern` becomes the path of the folder it
    // created.
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary folder for the route list");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ec);
  }
  // Copying is deleted so the folder is removed exactly once.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

std::vector<RouteShape> route_shapes(const tulpor::http::Router& router) {
  std::vector<RouteShape> out;
  for (const auto& route : router.routes())
    out.push_back({std::string(boost::beast::http::to_string(route->method)), route->pattern});
  std::sort(out.begin(), out.end(), [](const RouteShape& a, const RouteShape& b) {
    // Sorting by pattern and then method puts, for example, GET before POST on the same path.
    return std::tie(a.pattern, a.method) < std::tie(b.pattern, b.method);
  });
  return out;
}

std::vector<RouteShape> server_routes(std::span<const tulpor::db::Migration> migrations) {
  const ScratchFolder scratch;
  std::vector<RouteShape> shapes;
  {
    tulpor::db::Database db(scratch.path() / "routes.db", migrations, 1);
    // The key signs nothing: no request is ever handled.
    tulpor::auth::AuthService auth(db, "route-list-only", {});
    // The sandbox gateway is present so that its payment page is among the routes listed.
    payment_qr::SandboxGateway sandbox;
    Services services{db,      auth,    nullptr, {}, &sandbox, {},
                      nullptr, nullptr, nullptr, {}, nullptr,  {}};
    tulpor::storage::Service storage(db, auth, {scratch.path() / "storage", "route-list-only"});
    tulpor::http::Router router;
    register_all(router, services);
    // Storage routes are added separately because register_all does not register them.
    storage.register_routes(router);
    shapes = route_shapes(router);
  }
  return shapes;
}

nlohmann::json route_list_json(const std::vector<RouteShape>& routes) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& r : routes)
    out.push_back({{"method", r.method}, {"path", r.pattern}});
  return out;
}

}  // namespace tulpor::api
