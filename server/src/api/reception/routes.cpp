// The reception desk: the checkout and the patient's open visits.
#include "api/routes.h"

#include "api/middleware.h"
#include "api/reception/handlers.h"

namespace tulpor::api::reception {

// Each route is wrapped by needs with the permission it requires: checkout and open debts share
// cashier.accept_payment, and open appointments needs appointments.view. The handlers capture the
// database by reference, so the Services object must outlive the routes.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.post("/reception/checkout",
                 needs("cashier.accept_payment",
                       [&db](tulpor::http::RequestContext& ctx) { return checkout(db, ctx); }));
  signed_in.get("/reception/open-appointments",
                needs("appointments.view", [&db](tulpor::http::RequestContext& ctx) {
                  return open_appointments(db, ctx);
                }));
  signed_in.get("/reception/open-debts",
                needs("cashier.accept_payment",
                      [&db](tulpor::http::RequestContext& ctx) { return open_debts(db, ctx); }));
}

}  // namespace tulpor::api::reception
