// The clinic's notifications for its administrators: GET /notifications (unread=true for the
// unread ones only), newest first, at most 100. Administrative roles only.
#include "api/routes.h"

#include "api/middleware.h"
#include "api/notifications/store.h"
#include "db/database.h"

namespace tulpor::api::notifications {

namespace {

constexpr int kPageSize = 100;

}  // namespace

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/notifications", administrative([&db](tulpor::http::RequestContext& ctx) {
                  const std::string clinic = *principal(ctx).clinic_id;
                  const bool unread = ctx.query.get("unread").value_or("") == "true";
                  return tulpor::http::Response::json(db.read([&](tulpor::db::Connection& c) {
                    return administrator_notifications(c, clinic, unread, kPageSize);
                  }));
                }));
}

}  // namespace tulpor::api::notifications
