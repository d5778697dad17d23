#pragma once
// The shapes of the server's routes (method and path pattern), for `tulpor-server routes` and for
// the tests that go over every route: the router is built exactly as the server builds it, so a
// route added to a group is listed without anyone writing it down.

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "db/migrations.h"
#include "http/router.h"

namespace tulpor::api {

struct RouteShape {
  std::string method;   // "GET", "POST", ...
  std::string pattern;  // "/api/v1/patients/:id"
  bool operator==(const RouteShape&) const = default;
};

// The routes of `router`, sorted by pattern, then method.
std::vector<RouteShape> route_shapes(const tulpor::http::Router& router);

// Every route of the server: register_all over a throwaway store (with `migrations`, the
// server's: db::embedded_migrations(Engine::Sqlite)) in a fresh temporary folder removed before returning,
// with the sandbox provider on so that its page is listed too. Nothing else is read or written.
std::vector<RouteShape> server_routes(std::span<const tulpor::db::Migration> migrations);

// [{"method": "GET", "path": "/api/v1/health"}, ...]
nlohmann::json route_list_json(const std::vector<RouteShape>& routes);

}  // namespace tulpor::api
