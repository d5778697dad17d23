// The cashier group: the drawer and the safe, encashment, money taken in outside the checkout,
// and the figures of the cashier page. Every handler is in a file of its concern.
#include "api/routes.h"

#include "api/cashier/handlers.h"
#include "api/middleware.h"

namespace tulpor::api::cashier {

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  const auto route = [&db](Handler fn) {
    return [&db, fn](tulpor::http::RequestContext& ctx) { return fn(db, ctx); };
  };
  signed_in.get("/cashier/cash-on-hand", needs("cashier.view", route(cash_on_hand)));
  signed_in.get("/cashier/cash-on-hand-entries",
                needs("cashier.view", route(cash_on_hand_entries)));
  signed_in.get("/cashier/safe-balance", needs("cashier.view", route(safe_balance)));
  signed_in.get("/cashier/safe-entries", needs("cashier.view", route(safe_entries)));
  // Administrative roles only; the handlers check the role.
  signed_in.post("/cashier/safe-deposit", needs("cashier.view", route(add_safe_deposit)));
  signed_in.patch("/cashier/safe-deposit/:id", needs("cashier.view", route(update_safe_deposit)));
  signed_in.del("/cashier/safe-deposit/:id", needs("cashier.view", route(delete_safe_deposit)));
  signed_in.post("/cashier/encash", needs("cashier.close_shift", route(encash)));
  signed_in.post("/cashier/adjustment", needs("cashier.view", route(adjustment)));
  signed_in.post("/cashier/debt-payment", needs("cashier.accept_payment", route(debt_payment)));
  signed_in.get("/cashier/debtors", needs("cashier.view", route(debtors)));
  signed_in.get("/cashier/top-debtors", needs("cashier.view", route(top_debtors)));
  signed_in.get("/cashier/kpis", needs("cashier.view", route(kpis)));
}

}  // namespace tulpor::api::cashier
