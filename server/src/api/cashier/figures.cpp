// The cash-flow table, a shift's cash breakdown and a patient's balance, from the ledger.
#include "api/cashier/cash_desk.h"
#include "api/cashier/handlers.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::cashier {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Passes cash_flow_rows a filter on the register's postings with created_at in the half-open range
// [first, second). That range comes from period_of_query, which is given the clinic's time zone
// and its today.
Response cash_flow(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  return db.read([&](tulpor::db::Connection& c) {
    const auto period = period_of_query(ctx, clinic_time_zone(c, clinic), clinic_today(c, clinic));
    return Response::json(cash_flow_rows(
        c, "p.clinic_id = ?1 AND p.register = ?2 AND p.created_at >= ?3 AND p.created_at < ?4",
        {clinic, register_, period.first, period.second}));
  });
}

// Checks the shift against the caller's scope before reading any figures. It then reshapes the
// per-method rows into an object keyed by method, each holding in, out and net.
Response shift_breakdown(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  return db.read([&](tulpor::db::Connection& c) {
    if (!shifts::shift_in_scope(c, clinic, id, shifts::shift_scope_of(who)))
      throw ApiError(404, "NOT_FOUND", "Smena topilmadi");
    json out = json::object();
    for (const auto& row : cash_flow_rows(c, "p.clinic_id = ?1 AND p.shift_id = ?2", {clinic, id}))
      out[row["method"].get<std::string>()] = {
          {"in", row["in_uzs"]}, {"out", row["out_uzs"]}, {"net", row["net_uzs"]}};
    return Response::json(out);
  });
}

// Reports a patient's balance from two ledger accounts.
Response patient_balance(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string id = ctx.param("id");
  return db.read([&](tulpor::db::Connection& c) {
    if (!patient_exists(c, clinic, id))
      throw ApiError(404, "NOT_FOUND", "Bemor topilmadi");
    // The deposit account's balance is negated to show what the clinic holds. For example, a
    // balance of -50000 gives a deposit of 50000, and with a debt of 20000 balance_uzs is 30000.
    const std::int64_t deposit =
        -tulpor::ledger::balance(c, clinic, tulpor::ledger::patient_deposit(id));
    const std::int64_t debt = tulpor::ledger::balance(c, clinic, tulpor::ledger::patient_debt(id));
    return Response::json({{"patient_id", id},
                           {"balance_uzs", deposit - debt},
                           {"deposit_uzs", deposit},
                           {"debt_uzs", debt}});
  });
}

}  // namespace tulpor::api::cashier
