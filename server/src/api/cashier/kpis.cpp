// The figures of the cashier page and the shift bar, all from the ledger. Days are the clinic's
// calendar days; figures of modules that do not exist yet (pharmacy, payroll) are 0.
#include <chrono>
#include <cstdio>

#include "api/cashier/cash_desk.h"
#include "api/cashier/handlers.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "db/connection.h"
#include "db/database.h"
#include "ledger/ledger.h"

namespace tulpor::api::cashier {

namespace {

using nlohmann::json;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Takings: the entries that money kinds (payments — checkouts and debt payments —, refunds,
// deposits and their payouts, corrections, cancellations) book on the register's drawer and on the
// providers' clearing accounts. Each entry names its own method (the drawer is cash, provider:<m>
// is m), so a split payment counts each leg under its method and every so'm once.
const std::string kTakings =
    std::string(
        "FROM ledger_entries e JOIN ledger_postings p ON p.id = e.posting_id "
        "WHERE p.clinic_id = ?1 AND p.register = ?2 AND p.kind IN ") +
    kTakingKindsSql + " AND (e.account = 'drawer:' || p.register OR e.account LIKE 'provider:%') ";

// Takings of the postings that `filter` keeps (it uses ?3 and ?4): the total and by method.
std::pair<std::int64_t, json> takings(tulpor::db::Connection& c, const std::string& clinic,
                                      const std::string& register_, const std::string& filter,
                                      const std::string& a, const std::string& b) {
  auto s = c.prepare(
      std::string("SELECT CASE WHEN e.account LIKE 'provider:%' THEN substr(e.account, 10) "
                  "ELSE 'cash' END, sum(e.amount_uzs) ") +
      kTakings + " AND " + filter + " GROUP BY 1 ORDER BY 1");
  s.bind(1, clinic).bind(2, register_).bind(3, a).bind(4, b);
  std::int64_t total = 0;
  json by_method = json::object();
  while (s.step()) {
    by_method[s.column_text(0)] = s.column_int(1);
    total = money::checked_add(total, s.column_int(1), "amount_uzs");
  }
  return {total, by_method};
}

// The sum of an account's entries booked by the register's postings in [a, b).
std::int64_t account_in(tulpor::db::Connection& c, const std::string& clinic,
                        const std::string& register_, const std::string& account,
                        const std::string& a, const std::string& b) {
  auto s = c.prepare(
      "SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e JOIN ledger_postings p ON "
      "p.id = e.posting_id WHERE p.clinic_id = ?1 AND p.register = ?2 AND e.account = ?3 AND "
      "p.created_at >= ?4 AND p.created_at < ?5");
  s.bind(1, clinic).bind(2, register_).bind(3, account).bind(4, a).bind(5, b);
  s.step();
  return s.column_int(0);
}

}  // namespace

Response kpis(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  return db.read([&](tulpor::db::Connection& c) {
    const std::string zone = clinic_time_zone(c, clinic);
    const std::string today = clinic_today(c, clinic);
    const auto today_bounds = utc_bounds_of_day(zone, today);
    const auto yesterday_bounds = utc_bounds_of_day(zone, day_before(today));
    const std::string month_start = utc_bounds_of_day(zone, today.substr(0, 8) + "01").first;

    // Takings counted by shift: the active shift, and the shifts opened yesterday.
    const auto by_active = takings(c, clinic, register_,
                                   "p.shift_id IN (SELECT id FROM shifts WHERE clinic_id = ?1 AND "
                                   "register = ?2 AND status = 'open' AND ?3 = ?4)",
                                   "", "");
    const auto by_yesterday_shifts =
        takings(c, clinic, register_,
                "p.shift_id IN (SELECT id FROM shifts WHERE clinic_id = ?1 AND register = ?2 AND "
                "opened_at >= ?3 AND opened_at < ?4)",
                yesterday_bounds.first, yesterday_bounds.second);
    const char* in_range = "p.created_at >= ?3 AND p.created_at < ?4";
    const auto by_today =
        takings(c, clinic, register_, in_range, today_bounds.first, today_bounds.second);
    const auto by_yesterday =
        takings(c, clinic, register_, in_range, yesterday_bounds.first, yesterday_bounds.second);

    // Revenue by accrual: what payments earned (less the ones cancelled); refunds apart.
    auto rev = c.prepare(
        "SELECT coalesce(-sum(CASE WHEN p.kind <> 'refund' THEN e.amount_uzs END), 0), "
        "coalesce(sum(CASE WHEN p.kind = 'refund' THEN e.amount_uzs END), 0) FROM ledger_entries "
        "e JOIN ledger_postings p ON p.id = e.posting_id WHERE p.clinic_id = ?1 AND p.register = "
        "?2 AND e.account = 'revenue' AND p.created_at >= ?3 AND p.created_at < ?4");
    rev.bind(1, clinic).bind(2, register_).bind(3, month_start).bind(4, today_bounds.second);
    rev.step();
    const std::int64_t revenue = rev.column_int(0), refunds = rev.column_int(1);
    const std::int64_t expenses =
        account_in(c, clinic, register_, std::string(tulpor::ledger::kExpenses), month_start,
                   today_bounds.second);

    auto open = c.prepare("SELECT count(*) FROM shifts WHERE clinic_id = ?1 AND status = 'open'");
    open.bind(1, clinic);
    open.step();
    // The patients' debts as the debtors list shows them (the same rows, all of them): one debt
    // per patient, whichever register booked it.
    auto debts = c.prepare(std::string(kDebtsCte) +
                           "SELECT coalesce(sum(debts.debt), 0) FROM debts JOIN patients pt ON "
                           "pt.id = debts.pid AND pt.clinic_id = ?1");
    debts.bind(1, clinic);
    debts.step();

    return Response::json({{"register", register_},
                           {"date", today},
                           {"today", by_active.first},
                           {"yesterday", by_yesterday_shifts.first},
                           {"today_total", by_today.first},
                           {"yesterday_total", by_yesterday.first},
                           {"month_revenue", revenue},
                           {"month_refunds", refunds},
                           {"month_expenses", expenses},
                           {"month_payroll", 0},
                           {"month_commission_accrued", 0},
                           {"month_pharmacy_profit", 0},
                           {"month_profit", revenue - refunds - expenses},
                           {"by_payment_method_today", by_active.second},
                           {"by_payment_method_today_total", by_today.second},
                           {"open_shifts", open.column_int(0)},
                           {"pharmacy_debt", 0},
                           {"inpatient_debt", debts.column_int(0)}});
  });
}

}  // namespace tulpor::api::cashier
