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
  signed_in.get("/cashier/cash-flow", needs("cashier.view", route(cash_flow)));
  signed_in.get("/cashier/shifts/:id/breakdown", needs("cashier.view", route(shift_breakdown)));
  signed_in.get("/cashier/patients/:id/balance", needs("cashier.view", route(patient_balance)));
  signed_in.get("/cashier/transactions", needs("cashier.view", route(transactions)));
  signed_in.get("/transactions/:id", needs("cashier.view", route(transaction_detail)));
  // Money going out: an open shift and a fresh PIN pass, checked by the handlers.
  signed_in.post("/cashier/refund", needs("cashier.close_shift", route(refund)));
  signed_in.post("/cashier/deposit-withdraw",
                 needs("cashier.close_shift", route(deposit_withdraw)));
  // Administrative roles only; the handler checks the role.
  signed_in.patch("/transactions/:id/void", needs("cashier.void", route(void_transaction)));
  signed_in.get("/cashier/expenses", needs("cashier.view", route(expenses)));
  signed_in.post("/cashier/expenses", needs("cashier.close_shift", route(create_expense)));
  signed_in.patch("/cashier/expenses/:id/void", needs("cashier.close_shift", route(void_expense)));
}

}  // namespace tulpor::api::cashier
