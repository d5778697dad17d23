// The doctor workspace: GET /doctor/dashboard, /doctor/analytics (the signed-in doctor's, or
// ?doctor_id= with doctor_view.any_doctor); a patient's clinical bundle, history, files and money
// under /doctor/patients/:id/...; POST /doctor/vitals and /doctor/consultation; file records;
// diagnosis templates. docs/doctor-workspace.md describes the contract.
#include "api/routes.h"

#include "api/doctor/access.h"
#include "api/doctor/handlers.h"
#include "api/middleware.h"

namespace tulpor::api::doctor {

// Registers every doctor workspace route on the signed-in group from one table, each behind the
// permission named in its row.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  using tulpor::http::RequestContext;
  auto& db = services.db;
  // One row per endpoint: post picks POST over GET, and permission is what needs() checks before
  // the handler runs.
  struct Route {
    bool post;
    const char* path;
    const char* permission;
    Handler handler;
  };
  // Removals are POSTs to a ".../delete" path. Using a template needs only kView, because it only
  // counts a use.
  for (const Route& r : {
           Route{false, "/doctor/dashboard", kView, dashboard},
           Route{false, "/doctor/analytics", kView, analytics},
           Route{false, "/doctor/patients/:id/clinical", kView, clinical},
           Route{false, "/doctor/patients/:id/history", kView, get_history},
           Route{true, "/doctor/patients/:id/history", kWrite, update_history},
           Route{false, "/doctor/patients/:id/files", kView, list_files},
           Route{false, "/doctor/patients/:id/financial", kView, financial},
           Route{true, "/doctor/vitals", kWrite, record_vitals},
           Route{true, "/doctor/consultation", kWrite, save_consultation},
           Route{true, "/doctor/files", kWrite, add_file},
           Route{true, "/doctor/files/:id/delete", kWrite, delete_file},
           Route{false, "/doctor/templates", kView, list_templates},
           Route{true, "/doctor/templates", kWrite, create_template},
           Route{true, "/doctor/templates/:id", kWrite, update_template},
           Route{true, "/doctor/templates/:id/delete", kWrite, delete_template},
           Route{true, "/doctor/templates/:id/use", kView, use_template},
       }) {
    // The wrapper captures db by reference, so services.db must outlive the registered routes; the
    // row's handler is captured by value.
    auto handler =
        needs(r.permission, [&db, h = r.handler](RequestContext& ctx) { return h(db, ctx); });
    if (r.post)
      signed_in.post(r.path, std::move(handler));
    else
      signed_in.get(r.path, std::move(handler));
  }
}

}  // namespace tulpor::api::doctor
