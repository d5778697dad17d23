// GET /api/v1/staff: the members of the caller's clinic, read-only ({ id (the user id), email,
// full_name, role, is_active, last_sign_in_at }), by name; `role` narrows it to one base role
// (the nurse picker of the duty rows asks for role=nurse).
#include "api/routes.h"

#include "api/middleware.h"
#include "db/database.h"

namespace tulpor::api::staff {

namespace {

using nlohmann::json;
using tulpor::http::RequestContext;
using tulpor::http::Response;

Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string role = ctx.query.get("role").value_or("");
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(
        "SELECT u.id, u.email, u.full_name, m.role, m.active, u.last_sign_in_at "
        "FROM clinic_members m JOIN users u ON u.id = m.user_id "
        "WHERE m.clinic_id = ?1 AND (?2 = '' OR m.role = ?2) "
        "ORDER BY u.full_name COLLATE NOCASE, u.email");
    s.bind(1, clinic).bind(2, role);
    json out = json::array();
    while (s.step())
      out.push_back(
          {{"id", s.column_text(0)},
           {"email", s.column_text(1)},
           {"full_name", s.column_text(2)},
           {"role", s.column_text(3)},
           {"is_active", s.column_int(4) != 0},
           {"last_sign_in_at", s.column_is_null(5) ? json(nullptr) : json(s.column_text(5))}});
    return out;
  }));
}

}  // namespace

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  signed_in.get("/staff", needs("staff.view", [&db = services.db](RequestContext& ctx) {
                  return list(db, ctx);
                }));
}

}  // namespace tulpor::api::staff
