// Shift report (X while open, Z once closed), by accrual over the shift's postings:
//   revenue    = what the shift's payments earned (the revenue account's credits, less the
//                payments it cancelled), refunds = what its refunds gave back,
//   expenses   = its expenses less the ones it cancelled, commission = accrued commission,
//   net profit = revenue − refunds − expenses − commission.
// Encashments and payouts move money and are listed, never subtracted from the profit.
//
// Day report: one calendar day of the clinic (Asia/Tashkent) over the postings booked that day,
// by method, and the cash of the shifts opened that day (expected: the figure fixed at closing,
// or the drawer's balance while open).
#include "api/shifts/reports.h"

#include "api/cashier/cash_desk.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "api/shifts/shift_record.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::shifts {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

json text_or_null(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}

// Lists the shift's original postings of the listed kinds, ordered by time. Postings reversed by
// something other than a void are left out, while voided ones stay with is_void true. For each
// posting, subqueries give the money-account total of drawer, provider or safe (11), positive
// patient-debt entries (12), corrections (13), a count of safe outflows (14), a count of void
// reversals (15) and the drawer total alone (16). The underscore in patient\_debt is escaped so
// LIKE takes it literally, not as any one character.
json report_transactions(tulpor::db::Connection& c, const std::string& shift_id) {
  auto s = c.prepare(
      "SELECT p.id, p.created_at, p.kind, p.method, p.reason, p.ref_type, t.id, "
      " pt.full_name, (SELECT i.service_name_snapshot FROM transaction_items i WHERE "
      "   i.transaction_id = t.id ORDER BY i.position LIMIT 1), u.full_name, "
      " coalesce(t.cashier_name, p.author_name), "
      " (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e WHERE e.posting_id = p.id "
      "   AND (e.account = 'drawer:' || p.register OR e.account LIKE 'provider:%' OR "
      "   e.account = 'safe:' || p.register)), "
      " (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e WHERE e.posting_id = p.id "
      "   AND e.account LIKE 'patient\\_debt:%' ESCAPE '\\' AND e.amount_uzs > 0), "
      " (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e WHERE e.posting_id = p.id "
      "   AND e.account = 'corrections'), "
      " (SELECT count(*) FROM ledger_entries e WHERE e.posting_id = p.id AND e.account = "
      "   'safe:' || p.register AND e.amount_uzs < 0), "
      " (SELECT count(*) FROM ledger_postings r WHERE r.reverses_posting_id = p.id AND r.kind = "
      "   'void'), "
      " (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e WHERE e.posting_id = p.id "
      "   AND e.account = 'drawer:' || p.register) "
      "FROM ledger_postings p "
      "LEFT JOIN transactions t ON p.ref_type IN ('transaction', 'refund_of_transaction') AND "
      " t.id = p.ref_id AND t.clinic_id = p.clinic_id "
      "LEFT JOIN users u ON u.id = t.doctor_id "
      "LEFT JOIN patients pt ON pt.clinic_id = p.clinic_id AND pt.id = CASE WHEN t.id IS NOT "
      " NULL THEN t.patient_id WHEN p.ref_type IN ('patient', 'patient_balance_correction') "
      " THEN p.ref_id END "
      "WHERE p.shift_id = ?1 AND p.reverses_posting_id IS NULL AND p.kind IN ('payment', "
      " 'refund', 'deposit', 'adjustment', 'deposit_withdrawal', 'encashment') "
      "AND NOT EXISTS (SELECT 1 FROM ledger_postings x WHERE x.reverses_posting_id = p.id AND "
      " x.kind <> 'void') "
      "ORDER BY p.created_at, p.id");
  s.bind(1, shift_id);
  json rows = json::array();
  while (s.step()) {
    const std::string kind = s.column_text(2);
    const bool encashment = kind == "encashment";
    // Checkout rows, payments linked to a transaction, are reported under the transaction id;
    // every other row uses the posting id.
    const bool checkout = !s.column_is_null(6) && s.column_text(5) == "transaction";
    // A sale's amount is what the money accounts took plus what went onto the patient's debt: a
    // payment with +60000 in the drawer and +40000 on patient_debt gives 100000. Balance
    // corrections use the corrections entry instead, and encashments the drawer total.
    std::int64_t amount = s.column_int(11) + s.column_int(12);
    if (!s.column_is_null(5) && s.column_text(5) == "patient_balance_correction")
      amount = s.column_int(13);
    if (encashment)
      amount = s.column_int(16);  // what left the drawer
    rows.push_back({{"id", checkout ? s.column_text(6) : s.column_text(0)},
                    {"occurred_at", s.column_text(1)},
                    {"patient_name", text_or_null(s, 7)},
                    {"service_name", text_or_null(s, 8)},
                    {"doctor_name", text_or_null(s, 9)},
                    {"cashier_name", text_or_null(s, 10)},
                    {"payment_method", text_or_null(s, 3)},
                    {"kind", kind},
                    {"amount_uzs", amount},
                    {"is_void", s.column_int(15) > 0},
                    {"source", s.column_int(14) > 0 ? "safe" : "cash_drawer"},
                    {"is_encashment", encashment},
                    {"notes", text_or_null(s, 4)}});
  }
  return rows;
}

// Lists the shift's expenses that have no void posting, each with the amount of its posting's
// expenses entry. The category name is looked up per row with its own statement, scoped by the
// expense's clinic_id; an unknown category id leaves category null.
json report_expenses(tulpor::db::Connection& c, const std::string& shift_id) {
  auto s = c.prepare(
      "SELECT x.id, x.created_at, x.source, x.category_id, x.description, x.payment_method, "
      " x.recorder_name, (SELECT e.amount_uzs FROM ledger_entries e WHERE e.posting_id = "
      " x.posting_id AND e.account = 'expenses'), x.clinic_id "
      "FROM cash_expenses x WHERE x.shift_id = ?1 AND x.void_posting_id IS NULL "
      "ORDER BY x.created_at, x.id");
  s.bind(1, shift_id);
  json rows = json::array();
  while (s.step()) {
    json category = nullptr;
    if (!s.column_is_null(3)) {
      auto k = c.prepare(
          "SELECT display_name FROM catalog_rows WHERE clinic_id = ?1 AND id = ?2 AND entity = "
          "'expense-categories'");
      k.bind(1, s.column_text(8)).bind(2, s.column_text(3));
      if (k.step())
        category = k.column_text(0);
    }
    rows.push_back({{"id", s.column_text(0)},
                    {"occurred_at", s.column_text(1)},
                    {"source", s.column_text(2)},
                    {"category", category},
                    {"description", text_or_null(s, 4)},
                    {"payment_method", s.column_text(5)},
                    {"recorder_name", text_or_null(s, 6)},
                    {"amount_uzs", s.column_int(7)}});
  }
  return rows;
}

// Doctors who saw patients in the shift's window: their visits and queue tickets.
json report_staff(tulpor::db::Connection& c, const std::string& clinic, const std::string& from,
                  const std::string& to) {
  // Only doctors with at least one appointment created in [from, to) appear, since rows start from
  // appointments. The queue count is the doctor's tickets joined in the same half-open window,
  // counted on their own.
  auto s = c.prepare(
      "SELECT u.full_name, count(DISTINCT a.id), (SELECT count(*) FROM queues q WHERE "
      " q.clinic_id = ?1 AND q.doctor_id = u.id AND q.joined_at >= ?2 AND q.joined_at < ?3) "
      "FROM appointments a JOIN users u ON u.id = a.doctor_id "
      "WHERE a.clinic_id = ?1 AND a.created_at >= ?2 AND a.created_at < ?3 "
      "GROUP BY u.id, u.full_name ORDER BY u.full_name");
  s.bind(1, clinic).bind(2, from).bind(3, to);
  json rows = json::array();
  while (s.step())
    rows.push_back({{"name", s.column_is_null(0) ? "" : s.column_text(0)},
                    {"role", "doctor"},
                    {"appointments", s.column_int(1)},
                    {"queue", s.column_int(2)}});
  return rows;
}

}  // namespace

// The scope check and the shift lookup give the same 404, so a shift outside the caller's scope
// looks like a missing one.
Response shift_report(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  return db.read([&](tulpor::db::Connection& c) {
    if (!shift_in_scope(c, clinic, id, shift_scope_of(who)))
      throw ApiError(404, "NOT_FOUND", "Smena topilmadi");
    const auto shift = shift_json(c, clinic, id);
    if (!shift)
      throw ApiError(404, "NOT_FOUND", "Smena topilmadi");
    // Unlike report_transactions, there is no filter on reversals here: every entry of every
    // posting booked to the shift counts. Revenue is the negated revenue-account sum of non-refund
    // postings, so a payment crediting revenue with −100000 adds 100000. Refunds take the revenue
    // entries of refund postings as they are, and encashment the negated drawer entries of
    // encashment postings.
    auto t = c.prepare(
        "SELECT "
        " coalesce(-sum(CASE WHEN e.account = 'revenue' AND p.kind <> 'refund' THEN "
        "   e.amount_uzs END), 0), "
        " coalesce(sum(CASE WHEN e.account = 'revenue' AND p.kind = 'refund' THEN e.amount_uzs "
        "   END), 0), "
        " coalesce(sum(CASE WHEN e.account = 'expenses' THEN e.amount_uzs END), 0), "
        " coalesce(-sum(CASE WHEN p.kind = 'encashment' AND e.account = 'drawer:' || "
        "   p.register THEN e.amount_uzs END), 0) "
        "FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id "
        "WHERE p.shift_id = ?1");
    t.bind(1, id);
    t.step();
    const std::int64_t revenue = t.column_int(0), refunds = t.column_int(1),
                       expenses = t.column_int(2), encashment = t.column_int(3);
    // Commission and salaries are fixed at zero, so net_profit reduces to revenue − refunds −
    // expenses and total_expense to expenses.
    const std::int64_t commission = 0, salaries = 0;
    const json op = (*shift)["operator"];
    // For a shift still open the staff window ends now. opened_at must be a string, since
    // get<std::string> throws otherwise.
    const std::string to = (*shift)["closed_at"].is_string()
                               ? (*shift)["closed_at"].get<std::string>()
                               : tulpor::ledger::now_iso();
    return Response::json(
        {{"shift", *shift},
         {"register", (*shift)["register"]},
         {"operator_name", op.is_object() ? op["full_name"] : json(nullptr)},
         {"opened_at", (*shift)["opened_at"]},
         {"closed_at", (*shift)["closed_at"]},
         {"transactions", report_transactions(c, id)},
         {"pharmacy_sales", json::array()},
         {"expenses", report_expenses(c, id)},
         {"staff", report_staff(c, clinic, (*shift)["opened_at"].get<std::string>(), to)},
         {"salary_payouts", json::array()},
         {"shift_commissions", json::array()},
         {"totals",
          {{"revenue", revenue},
           {"refunds", refunds},
           {"expenses", expenses},
           {"commission_accrued", commission},
           {"net_profit", revenue - refunds - expenses - commission},
           {"salaries", salaries},
           {"payouts_cash", 0},
           {"payouts_safe", 0},
           {"encashment", encashment},
           {"total_expense", expenses + commission}}}});
  });
}

Response day_report(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const auto reg = ctx.query.get("register");
  // A non-empty register query goes through money::register_of_query. A missing or empty one
  // becomes "all", which the ?2 = 'all' test in each query treats as every register.
  const std::string register_ =
      reg && !reg->empty() ? money::register_of_query(reg) : std::string("all");
  return db.read([&](tulpor::db::Connection& c) {
    const std::string zone = clinic_time_zone(c, clinic);
    std::string date = clinic_today(c, clinic);
    // Without a date the report covers the clinic's today; a given one must parse as YYYY-MM-DD or
    // the request fails validation on date.
    if (const auto d = ctx.query.get("date"); d && !d->empty()) {
      if (!parse_ymd(*d))
        throw ApiError::validation({{"date", {"Sana YYYY-MM-DD ko'rinishida bo'lishi kerak"}}});
      date = *d;
    }
    // The clinic-zone day becomes UTC bounds used as created_at >= first and < second, so a
    // posting at the next local midnight belongs to the next day.
    const auto day = utc_bounds_of_day(zone, date);
    // ?2: the register, or "all".
    const char* in_day =
        "p.clinic_id = ?1 AND (?2 = 'all' OR p.register = ?2) AND p.created_at >= ?3 AND "
        "p.created_at < ?4";

    // Takings by method: what the drawer and the providers took (payments, deposits,
    // corrections, cancellations) and what refunds and deposit payouts gave back, from the
    // drawer, a provider or the safe.
    auto m = c.prepare(
        std::string("SELECT CASE WHEN e.account LIKE 'provider:%' THEN substr(e.account, 10) "
                    " WHEN e.account LIKE 'safe:%' THEN coalesce(p.method, 'cash') ELSE 'cash' "
                    " END, "
                    " coalesce(sum(CASE WHEN p.kind NOT IN ('refund', 'deposit_withdrawal') "
                    "   THEN e.amount_uzs END), 0), "
                    " coalesce(-sum(CASE WHEN p.kind IN ('refund', 'deposit_withdrawal') THEN "
                    "   e.amount_uzs END), 0) "
                    "FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id "
                    "WHERE ") +
        in_day + " AND p.kind IN " + cashier::kTakingKindsSql +
        " AND (e.account = 'drawer:' || p.register OR e.account LIKE 'provider:%' OR "
        " (e.account = 'safe:' || p.register AND p.kind IN ('refund', 'deposit_withdrawal'))) "
        "GROUP BY 1 ORDER BY 1");
    // substr from position 10 drops the nine characters of "provider:", so "provider:card" groups
    // as "card". Safe entries, counted only for refunds and deposit withdrawals, take the
    // posting's method or cash, and drawer entries are always cash. All three queries bind the
    // same four parameters, since in_day refers to them by number.
    m.bind(1, clinic).bind(2, register_).bind(3, day.first).bind(4, day.second);
    json by_method = json::array();
    std::int64_t revenue = 0, refunds = 0;
    while (m.step()) {
      // in sums a method's non-refund entries and out the negated refund and deposit-withdrawal
      // ones. Both totals grow through money::checked_add, and net_uzs is in − out per method.
      const std::int64_t in = m.column_int(1), out = m.column_int(2);
      revenue = money::checked_add(revenue, in, "revenue_uzs");
      refunds = money::checked_add(refunds, out, "refund_uzs");
      by_method.push_back({{"method", m.column_text(0)},
                           {"revenue_uzs", in},
                           {"refund_uzs", out},
                           {"net_uzs", in - out}});
    }
    // expense_void postings are summed together with expense postings, so a voided expense's void
    // entries count in the same total. transfers is the sum of the safe entries of encashments.
    auto o = c.prepare(
        std::string("SELECT coalesce(sum(CASE WHEN e.account = 'expenses' THEN e.amount_uzs "
                    "END), 0), coalesce(sum(CASE WHEN p.kind = 'encashment' AND e.account = "
                    "'safe:' || p.register THEN e.amount_uzs END), 0) FROM ledger_postings p "
                    "JOIN ledger_entries e ON e.posting_id = p.id WHERE ") +
        in_day + " AND p.kind IN ('expense', 'expense_void', 'encashment')");
    o.bind(1, clinic).bind(2, register_).bind(3, day.first).bind(4, day.second);
    o.step();
    const std::int64_t expenses = o.column_int(0), transfers = o.column_int(1);
    // Payroll and pharmacy are fixed at zero, so net_uzs is revenue − refunds − expenses.
    const std::int64_t payroll = 0, pharmacy_paid = 0;

    // Shifts belong to the day they were opened in, whatever their closing time. All their ids are
    // read before shift_json runs on each one.
    auto s = c.prepare(
        "SELECT s.id FROM shifts s WHERE s.clinic_id = ?1 AND (?2 = 'all' OR s.register = ?2) "
        "AND s.opened_at >= ?3 AND s.opened_at < ?4 ORDER BY s.opened_at, s.id");
    s.bind(1, clinic).bind(2, register_).bind(3, day.first).bind(4, day.second);
    std::vector<std::string> ids;
    while (s.step())
      ids.push_back(s.column_text(0));
    json shifts = json::array();
    std::int64_t opening = 0, expected = 0, actual = 0, difference = 0, open_count = 0;
    for (const auto& id : ids) {
      const auto row = shift_json(c, clinic, id);
      // A shift that shift_json does not return is skipped and adds nothing to the cash totals.
      if (!row)
        continue;
      const bool open = (*row)["status"] == "open";
      // expected_cash_uzs counts as 0 when it is not a number, while opening_cash_uzs is read with
      // get and must be a number.
      const std::int64_t exp = (*row)["expected_cash_uzs"].is_number()
                                   ? (*row)["expected_cash_uzs"].get<std::int64_t>()
                                   : 0;
      opening += (*row)["opening_cash_uzs"].get<std::int64_t>();
      expected += exp;
      if (open)
        ++open_count;
      // Actual cash and the difference are summed over closed shifts only and shown as null for
      // open ones; opening and expected include open shifts.
      if (!open && (*row)["actual_cash_uzs"].is_number())
        actual += (*row)["actual_cash_uzs"].get<std::int64_t>();
      if (!open && (*row)["cash_diff_uzs"].is_number())
        difference += (*row)["cash_diff_uzs"].get<std::int64_t>();
      const json op = (*row)["operator"];
      shifts.push_back({{"id", id},
                        {"register", (*row)["register"]},
                        {"operator_name", op.is_object() ? op["full_name"] : json(nullptr)},
                        {"opened_at", (*row)["opened_at"]},
                        {"closed_at", (*row)["closed_at"]},
                        {"opening_cash_uzs", (*row)["opening_cash_uzs"]},
                        {"expected_cash_uzs", exp},
                        {"actual_cash_uzs", open ? json(nullptr) : (*row)["actual_cash_uzs"]},
                        {"difference_uzs", open ? json(nullptr) : (*row)["cash_diff_uzs"]},
                        {"closing_notes", (*row)["closing_notes"]}});
    }
    return Response::json({{"date", date},
                           {"register", register_},
                           {"by_method", by_method},
                           {"transfers_uzs", transfers},
                           {"totals",
                            {{"revenue_uzs", revenue},
                             {"refund_uzs", refunds},
                             {"expenses_uzs", expenses},
                             {"payroll_uzs", payroll},
                             {"pharmacy_paid_uzs", pharmacy_paid},
                             {"net_uzs", revenue - refunds - expenses - payroll + pharmacy_paid}}},
                           {"cash",
                            {{"opening_uzs", opening},
                             {"expected_uzs", expected},
                             {"actual_uzs", actual},
                             {"difference_uzs", difference},
                             {"open_shifts_count", open_count}}},
                           {"shifts", shifts}});
  });
}

}  // namespace tulpor::api::shifts
