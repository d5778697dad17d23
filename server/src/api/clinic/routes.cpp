// GET /api/v1/clinic: the caller's clinic with its settings ("settings.view").
#include "api/routes.h"

#include "api/clinic/record.h"
#include "api/middleware.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::clinic {

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  // needs wraps the handler with the settings.view check. The lambda captures only the database,
  // by reference.
  signed_in.get(
      "/clinic", needs("settings.view", [&db = services.db](tulpor::http::RequestContext& ctx) {
        const auto& who = principal(ctx);
        auto clinic = db.read(
            [&](tulpor::db::Connection& c) { return clinic_json(c, *who.clinic_id, true); });
        // A clinic id whose row is missing answers 404 rather than an empty body.
        if (!clinic)
          throw tulpor::http::ApiError::not_found();
        return tulpor::http::Response::json(*clinic);
      }));
}

}  // namespace tulpor::api::clinic
