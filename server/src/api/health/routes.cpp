// GET /api/v1/health -> { "ok": true } once the store answers a read.
#include "api/routes.h"

#include "db/database.h"

namespace tulpor::api::health {

void register_routes(tulpor::http::RouteGroup& api, Services& services) {
  api.get("/health", [&db = services.db](tulpor::http::RequestContext&) {
    db.read([](tulpor::db::Connection& c) { return c.query_text("SELECT 1"); });
    return tulpor::http::Response::json({{"ok", true}});
  });
}

}  // namespace tulpor::api::health
