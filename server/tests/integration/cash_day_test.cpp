// A whole day at the cash desk against the real binary: two shifts, checkouts in every method, a
// split, a debt and a debt payment beyond it, a refund, expenses from the drawer and from the
// safe, a deposit payout, an encashment to the safe, a correction and a cancelled payment. Every
// KPI, the cash-flow table, both shift reports and the day Z report are compared with sums this
// test makes itself from the ledger's rows. Then the guards of money going out: no PIN pass, a
// pass of another register, a role without the right, each refused with nothing booked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// One ledger entry with what its posting says, straight from the store.
struct Row {
  // Nullable posting columns arrive as empty strings through coalesce, so an entry with no shift,
  // method, reference or reversal carries "" in that field.
  std::string posting, kind, register_, shift_id, method, ref_type, ref_id, created_at, reverses,
      account;
  // The entry's signed amount in UZS; a posting's entries are read one by one, so each has its own
  // account and sign.
  std::int64_t amount;
};

// Reads every ledger entry joined to its posting, one Row per entry, in no particular order. A
// posting that moves money between two accounts yields two rows, so the sums below pick the
// account they mean.
std::vector<Row> ledger_rows(const DemoClinic& clinic) {
  // Reads the store directly, not over HTTP, so every expected figure comes from the rows and not
  // from the server's own reporting.
  auto c = open_store(clinic.data_dir());
  auto s = c.prepare(
      "SELECT p.id, p.kind, p.register, coalesce(p.shift_id, ''), coalesce(p.method, ''), "
      "coalesce(p.ref_type, ''), coalesce(p.ref_id, ''), p.created_at, "
      "coalesce(p.reverses_posting_id, ''), e.account, e.amount_uzs FROM ledger_entries e JOIN "
      "ledger_postings p ON p.id = e.posting_id");
  std::vector<Row> out;
  // The column order of the SELECT must match the field order of Row: 0 is the posting id and 10
  // the amount, read as an integer.
  while (s.step())
    out.push_back({s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3),
                   s.column_text(4), s.column_text(5), s.column_text(6), s.column_text(7),
                   s.column_text(8), s.column_text(9), s.column_int(10)});
  return out;
}

bool starts(const std::string& text, const std::string& prefix) {
  // Searching backwards from position 0 can only match at the start, so this is true exactly when
  // text begins with prefix.
  return text.rfind(prefix, 0) == 0;
}
// Kinds counted as takings. Expense and encashment are not among them, so drawer movements from
// those postings stay out of the takings KPIs and the day report's methods.
bool is_takings_kind(const std::string& k) {
  return k == "payment" || k == "refund" || k == "deposit" || k == "adjustment" || k == "void" ||
         k == "deposit_withdrawal";
}
// The drawer of the posting's register or a provider's clearing account.
bool is_till(const Row& r) {
  // Only the drawer of the posting's own register counts, but any provider account does, whatever
  // the register.
  return r.account == "drawer:" + r.register_ || starts(r.account, "provider:");
}
std::string till_method(const Row& r) {
  // Dropping the nine characters of "provider:" leaves the method, so "provider:click" gives
  // "click"; the drawer counts as cash.
  return starts(r.account, "provider:") ? r.account.substr(9) : "cash";
}

// Today's bounds in Asia/Tashkent (UTC+5, no daylight saving), as stored moments compare.
struct Day {
  // date is the local calendar date; from and to are the UTC moments of local midnight and the
  // next one; month_from is the UTC moment of local midnight on the first of the month.
  std::string date, from, to, month_from;
};
// Fixed-width fields with a .000Z suffix keep string order the same as time order, which within
// relies on when comparing with created_at.
std::string iso(std::chrono::sys_seconds t) {
  const auto days = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day ymd{days};
  const std::chrono::hh_mm_ss hms{t - days};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.000Z", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                int(hms.minutes().count()), int(hms.seconds().count()));
  return buf;
}
Day tashkent_today() {
  using namespace std::chrono;
  // Adding five hours before flooring to days gives the Tashkent date: 20:30 UTC becomes 01:30 of
  // the next local day, so the next date is chosen.
  const auto local = floor<days>(floor<seconds>(system_clock::now()) + hours(5));
  const year_month_day ymd{local};
  // Local midnight as a UTC moment is five hours earlier, at 19:00 UTC of the previous calendar
  // day.
  const sys_seconds start{duration_cast<seconds>((local - hours(5)).time_since_epoch())};
  const sys_days first = sys_days(ymd.year() / ymd.month() / 1);
  Day d;
  // local is a midnight, so formatting it and keeping the first ten characters gives just the
  // date.
  d.date = iso(sys_seconds{local.time_since_epoch()}).substr(0, 10);
  d.from = iso(start);
  d.to = iso(start + days(1));
  // The first of the local month shifted back five hours, so the month window starts at that day's
  // local midnight.
  d.month_from = iso(sys_seconds{duration_cast<seconds>(first.time_since_epoch())} - hours(5));
  return d;
}
// Half-open: a row stamped exactly at to belongs to the next day.
bool within(const Row& r, const std::string& from, const std::string& to) {
  return r.created_at >= from && r.created_at < to;
}

// Sums the amounts of the rows keep accepts; nothing kept gives 0.
std::int64_t sum(const std::vector<Row>& rows, const std::function<bool(const Row&)>& keep) {
  std::int64_t total = 0;
  for (const auto& r : rows)
    if (keep(r))
      total += r.amount;
  return total;
}

// The static members are filled once for the suite and shared by all three tests, which also share
// one clinic and its ledger.
class CashDayTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    // The PIN given here is the one open_shift and pin send.
    duty_ = make_operator(*clinic_, "Dilnoza Karimova", "2468");
    owing_ = make_patient(*clinic_, "Sardor Rahimov");
    other_ = make_patient(*clinic_, "Malika Tosheva");
    // The service's price matches the unit price checkout sends, so a checkout of quantity n is
    // worth n × 50 000.
    const auto r = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                      {{"name_i18n", {{"uz-Latn", "Ko'rik"}}}, {"price_uzs", 50000}});
    // ASSERT inside a static void function returns from the setup early, leaving service_ empty.
    ASSERT_EQ(r.status, 201u) << r.body;
    service_ = r.body["id"];
  }

  // No register is sent, so this opens the reception shift. EXPECT rather than ASSERT lets the
  // test go on, and a failed open returns an empty id.
  static std::string open_shift(std::int64_t opening) {
    const auto r = as("cashier", verb::post, "/api/v1/shifts/open",
                      {{"operator_id", duty_}, {"pin", "2468"}, {"opening_cash_uzs", opening}});
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  // Gives role a PIN pass on the register's active shift. The second test shows a pass serves one
  // outgoing-money operation, so each such call below precedes exactly one.
  static void pin(const std::string& role, const std::string& register_ = "reception") {
    const auto r = as(role, verb::post, "/api/v1/shifts/active/verify-pin",
                      {{"pin", "2468"}, {"register", register_}});
    ASSERT_EQ(r.status, 200u) << r.body;
  }
  // A checkout of `quantity` × 50 000 for `patient`, paid as `payment` says; its transaction.
  static std::string checkout(const std::string& patient, std::int64_t quantity,
                              const json& payment) {
    // Defaults for a plain sale: no doctor, one line without discount, no debt, not queued.
    json body = {{"patient", {{"id", patient}}},
                 {"doctor_id", nullptr},
                 {"items",
                  {{{"service_id", service_},
                    {"quantity", quantity},
                    {"unit_price_uzs", 50000},
                    {"discount_uzs", 0}}}},
                 {"debt_uzs", 0},
                 {"add_to_queue", false}};
    // update replaces top-level keys, so a payment that carries debt_uzs overrides the default 0.
    body.update(payment);
    const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("transaction_id", "");
  }
  // Checks the status but always returns the body, so callers can read fields even after a failed
  // expectation.
  static json ok(const std::string& role, verb method, const std::string& target, const json& body,
                 unsigned status) {
    const auto r = as(role, method, target, body);
    EXPECT_EQ(r.status, status) << target << " " << r.body;
    return r.body;
  }
  static json get(const std::string& target) {
    // Reports are read as clinic_admin with a null body.
    return ok("clinic_admin", verb::get, target, nullptr, 200u);
  }

  static inline std::string duty_, owing_, other_, service_;
};

TEST_F(CashDayTest, EveryFigureOfAWholeDayEqualsTheLedgerRows) {
  const Day day = tashkent_today();
  // The drawer starts the day at 100 000.
  const std::string first = open_shift(100000);

  // Seven sales of 50 000, one in each method, so each method key appears in the day's figures.
  for (const char* method : {"cash", "card", "transfer", "click", "payme", "humo", "uzcard"})
    checkout(other_, 1, {{"payment_method", method}, {"paid_amount_uzs", 50000}});
  // A 100 000 card sale, later refunded 30 000 in cash and then voided.
  const std::string card_sale =
      checkout(other_, 2, {{"payment_method", "card"}, {"paid_amount_uzs", 100000}});
  // A split: 30 000 cash and 70 000 click together make the 100 000 paid.
  checkout(other_, 2,
           {{"payment_method", "cash"},
            {"paid_amount_uzs", 100000},
            {"payments",
             {{{"method", "cash"}, {"amount_uzs", 30000}},
              {{"method", "click"}, {"amount_uzs", 70000}}}}});
  // 2 × 50 000 = 100 000, of which 40 000 is paid in cash and 60 000 is left as debt.
  checkout(owing_, 2,
           {{"payment_method", "cash"}, {"paid_amount_uzs", 40000}, {"debt_uzs", 60000}});
  // 80 000 against a 60 000 debt clears it, and the 20 000 beyond it becomes a deposit, as the
  // next two checks expect.
  const json paid =
      ok("cashier", verb::post, "/api/v1/cashier/debt-payment",
         {{"patient_id", owing_}, {"amount_uzs", 80000}, {"payment_method", "cash"}}, 201u);
  EXPECT_EQ(paid["debt_uzs"], 0);
  EXPECT_EQ(paid["deposit_uzs"], 20000);
  // This pass serves the refund that follows.
  pin("cashier");
  ok("cashier", verb::post, "/api/v1/cashier/refund",
     {{"patient_id", other_},
      {"amount_uzs", 30000},
      {"payment_method", "cash"},
      {"reason", "Xizmat ko'rsatilmadi"},
      {"refund_of_transaction_id", card_sale}},
     201u);
  // A drawer expense of 15 000 goes through with no pin call before it.
  ok("cashier", verb::post, "/api/v1/cashier/expenses",
     {{"amount_uzs", 15000}, {"description", "Suv"}, {"source", "cash_drawer"}}, 201u);
  // This pass serves the encashment. Its destination "Seyf" is what the flow and breakdown code
  // below matches to key the move as "__transfer__".
  pin("cashier");
  ok("cashier", verb::post, "/api/v1/cashier/encash",
     {{"amount_uzs", 50000}, {"destination", "Seyf"}}, 200u);

  // The first shift closes 1 000 short.
  const std::int64_t expected_first =
      sum(ledger_rows(*clinic_), [](const Row& r) { return r.account == "drawer:reception"; });
  // expected_first is the drawer account's ledger balance at close; the count is 1 000 less, so
  // the day report must show a difference of -1000.
  const std::int64_t counted_first = expected_first - 1000;
  ok("cashier", verb::patch, "/api/v1/shifts/" + first + "/close",
     {{"actual_cash_uzs", counted_first}, {"closing_notes", "Mayda pul yetmadi"}}, 200u);

  // The second shift opens with exactly what was counted, so the day report's opening is 100 000 +
  // counted_first.
  const std::string second = open_shift(counted_first);
  // 10 000 paid from the safe account, which leaves 50 000 - 10 000 there, as checked below.
  ok("cashier", verb::post, "/api/v1/cashier/expenses",
     {{"amount_uzs", 10000}, {"source", "safe"}, {"description", "Kanselyariya"}}, 201u);
  // An expense with only an amount, cancelled at once; the second shift's report must list just
  // the safe expense.
  const std::string voided_expense =
      ok("cashier", verb::post, "/api/v1/cashier/expenses", {{"amount_uzs", 7000}}, 201u)["id"];
  ok("cashier", verb::patch, "/api/v1/cashier/expenses/" + voided_expense + "/void", json::object(),
     200u);
  pin("cashier");
  // Pays out the 20 000 deposit from the debt payment, leaving owing_ a balance of 0.
  const json payout =
      ok("cashier", verb::post, "/api/v1/cashier/deposit-withdraw",
         {{"patient_id", owing_}, {"amount_uzs", 20000}, {"payment_method", "cash"}}, 201u);
  EXPECT_EQ(payout["new_balance_uzs"], 0);
  // This pass serves the admin's cash correction taking 2 000 out of the drawer.
  pin("clinic_admin");
  ok("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
     {{"type", "cash_correction"},
      {"amount_uzs", -2000},
      {"payment_method", "cash"},
      {"reason", "Qayta sanovda kam chiqdi"}},
     201u);
  // A new pass is needed because the correction used the last one.
  pin("clinic_admin");
  const json voided = ok("clinic_admin", verb::patch, "/api/v1/transactions/" + card_sale + "/void",
                         {{"reason", "Bemor xizmat olmadi"}}, 200u);
  // The void reports the full 100 000 sale, not the 70 000 left after the refund.
  EXPECT_EQ(voided["voided_amount_uzs"], 100000);
  checkout(other_, 1, {{"payment_method", "cash"}, {"paid_amount_uzs", 50000}});
  // A sale paid wholly as debt; its 50 000 is the only debt still owed.
  checkout(owing_, 1, {{"payment_method", "debt"}, {"paid_amount_uzs", 0}, {"debt_uzs", 50000}});

  // Rows are read again after every operation, so all checks below see the whole day.
  const auto rows = ledger_rows(*clinic_);
  const auto reception = [](const Row& r) { return r.register_ == "reception"; };
  // Takings are reception postings of a takings kind, counted only on their till side: drawer or
  // provider.
  const auto takings = [&](const Row& r) {
    return reception(r) && is_takings_kind(r.kind) && is_till(r);
  };

  // --- KPIs
  const json kpis = get("/api/v1/cashier/kpis");
  EXPECT_EQ(kpis["date"], day.date);
  // by_shift covers the open second shift and matches "today"; by_day covers both shifts within
  // the local day. A method appears only if some takings row has it.
  json by_shift = json::object(), by_day = json::object();
  for (const auto& r : rows) {
    if (!takings(r))
      continue;
    if (r.shift_id == second)
      by_shift[till_method(r)] = by_shift.value(till_method(r), std::int64_t{0}) + r.amount;
    if (within(r, day.from, day.to))
      by_day[till_method(r)] = by_day.value(till_method(r), std::int64_t{0}) + r.amount;
  }
  EXPECT_EQ(kpis["by_payment_method_today"], by_shift);
  EXPECT_EQ(kpis["by_payment_method_today_total"], by_day);
  EXPECT_EQ(kpis["today"],
            sum(rows, [&](const Row& r) { return takings(r) && r.shift_id == second; }));
  EXPECT_EQ(kpis["today_total"],
            sum(rows, [&](const Row& r) { return takings(r) && within(r, day.from, day.to); }));
  // The month window runs from local midnight on the first of the month to the end of today.
  const auto in_month = [&](const Row& r) {
    return reception(r) && within(r, day.month_from, day.to);
  };
  // Credits to revenue are summed negated here. Void rows are not refunds, so the voided card sale
  // lowers month revenue, while refund rows are kept apart with their own sign.
  const std::int64_t month_revenue = -sum(rows, [&](const Row& r) {
    return in_month(r) && r.account == "revenue" && r.kind != "refund";
  });
  const std::int64_t month_refunds = sum(rows, [&](const Row& r) {
    return in_month(r) && r.account == "revenue" && r.kind == "refund";
  });
  const std::int64_t month_expenses =
      sum(rows, [&](const Row& r) { return in_month(r) && r.account == "expenses"; });
  EXPECT_EQ(kpis["month_revenue"], month_revenue);
  EXPECT_EQ(kpis["month_refunds"], month_refunds);
  EXPECT_EQ(kpis["month_expenses"], month_expenses);
  EXPECT_EQ(kpis["month_profit"], month_revenue - month_refunds - month_expenses);
  EXPECT_EQ(kpis["open_shifts"], 1);
  // Debt per patient_debt account over all time. Balances below zero count as 0, so an overpaid
  // account does not reduce what others owe.
  std::map<std::string, std::int64_t> debts;
  for (const auto& r : rows)
    if (starts(r.account, "patient_debt:"))
      debts[r.account] += r.amount;
  std::int64_t owed = 0;
  for (const auto& [account, debt] : debts)
    owed += std::max<std::int64_t>(0, debt);
  EXPECT_EQ(kpis["inpatient_debt"], owed);
  EXPECT_EQ(owed, 50000);  // the last checkout's debt: the first was paid off
  std::int64_t listed = 0;
  // The debtors list must add up to the KPI that opens it.
  for (const auto& d : get("/api/v1/cashier/debtors"))
    listed += d["debt_uzs"].get<std::int64_t>();
  EXPECT_EQ(listed, owed) << "the figure and the list it opens agree";

  const json on_hand = get("/api/v1/cashier/cash-on-hand");
  // Cash on hand is the reception drawer's balance over all time, not just today.
  EXPECT_EQ(on_hand["cash_on_hand_uzs"],
            sum(rows, [](const Row& r) { return r.account == "drawer:reception"; }));
  const json safe = get("/api/v1/cashier/safe-balance");
  EXPECT_EQ(safe["safe_balance_uzs"],
            sum(rows, [](const Row& r) { return r.account == "safe:reception"; }));
  // 50 000 encashed in, minus the 10 000 safe expense.
  EXPECT_EQ(safe["safe_balance_uzs"], 50000 - 10000);

  // --- the cash-flow table of today
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> flow;
  // Each till entry of the local day goes to in if positive and to out as an absolute amount if
  // negative. The encashment's drawer entry of -50 000 goes to "__transfer__" out, as checked
  // below.
  for (const auto& r : rows) {
    if (!reception(r) || !is_till(r) || !within(r, day.from, day.to))
      continue;
    const std::string key =
        r.kind == "encashment" && r.ref_id == "Seyf" ? "__transfer__" : till_method(r);
    (r.amount > 0 ? flow[key].first : flow[key].second) += r.amount > 0 ? r.amount : -r.amount;
  }
  // std::map walks its keys in byte order, so "__transfer__" comes before lowercase method names.
  // The server's array must use the same order because json arrays compare position by position.
  json expected_flow = json::array();
  for (const auto& [method, io] : flow)
    expected_flow.push_back({{"method", method},
                             {"in_uzs", io.first},
                             {"out_uzs", io.second},
                             {"net_uzs", io.first - io.second}});
  // The same table must come back for plain dates, for local moments with +05:00, and for the UTC
  // bounds.
  EXPECT_EQ(get("/api/v1/cashier/cash-flow?from=" + day.date + "&to=" + day.date), expected_flow);
  EXPECT_EQ(flow.at("__transfer__").second, 50000);
  // The same day as Tashkent moments, and as UTC moments: the day is the clinic's, not UTC's.
  EXPECT_EQ(get("/api/v1/cashier/cash-flow?from=" + day.date + "T00:00:00%2B05:00&to=" + day.date +
                "T23:59:59.999%2B05:00"),
            expected_flow);
  EXPECT_EQ(get("/api/v1/cashier/cash-flow?from=" + day.from + "&to=" + day.to), expected_flow);

  // --- both shift reports, by accrual
  for (const auto& [shift, closed] : {std::pair{first, true}, std::pair{second, false}}) {
    SCOPED_TRACE(closed ? "Z report" : "X report");
    const auto of_shift = [&](const Row& r) { return r.shift_id == shift; };
    const std::int64_t revenue = -sum(rows, [&](const Row& r) {
      return of_shift(r) && r.account == "revenue" && r.kind != "refund";
    });
    const std::int64_t refunds = sum(rows, [&](const Row& r) {
      return of_shift(r) && r.account == "revenue" && r.kind == "refund";
    });
    const std::int64_t expenses =
        sum(rows, [&](const Row& r) { return of_shift(r) && r.account == "expenses"; });
    // The encashment's drawer entry is negative, so it is negated to give the amount taken out.
    const std::int64_t encashed = -sum(rows, [&](const Row& r) {
      return of_shift(r) && r.kind == "encashment" && r.account == "drawer:reception";
    });
    const json report = get("/api/v1/shifts/" + shift + "/report");
    const json& t = report["totals"];
    EXPECT_EQ(t["revenue"], revenue);
    EXPECT_EQ(t["refunds"], refunds);
    EXPECT_EQ(t["expenses"], expenses);
    EXPECT_EQ(t["encashment"], encashed);
    EXPECT_EQ(t["net_profit"], revenue - refunds - expenses);
    EXPECT_EQ(t["total_expense"], expenses);
    // closed_at is null exactly for the open shift.
    EXPECT_EQ(report["closed_at"].is_null(), !closed);
    // The cash breakdown: the cash-flow rule over the shift's postings.
    std::map<std::string, std::int64_t> net;
    // The breakdown nets signed amounts per method without splitting in and out, and it has no
    // register filter, only the shift.
    for (const auto& r : rows)
      if (of_shift(r) && is_till(r))
        net[r.kind == "encashment" && r.ref_id == "Seyf" ? "__transfer__" : till_method(r)] +=
            r.amount;
    const json breakdown = get("/api/v1/cashier/shifts/" + shift + "/breakdown");
    // ASSERT stops before indexing methods the breakdown lacks.
    ASSERT_EQ(breakdown.size(), net.size()) << breakdown;
    for (const auto& [method, amount] : net)
      EXPECT_EQ(breakdown[method]["net"], amount) << method;
  }
  const json z = get("/api/v1/shifts/" + first + "/report");
  // Only the first shift holds the 50 000 encashment and the 15 000 drawer expense.
  EXPECT_EQ(z["totals"]["encashment"], 50000);
  EXPECT_EQ(z["expenses"].size(), 1u);
  const json x = get("/api/v1/shifts/" + second + "/report");
  EXPECT_EQ(x["expenses"].size(), 1u) << "the cancelled expense leaves the list";
  EXPECT_EQ(x["expenses"][0]["source"], "safe");

  // --- the day Z report over both shifts
  const json report = get("/api/v1/shifts/day-report?date=" + day.date);
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> by_method;
  // Any register counts here. Refunds and payouts go to the refund column as positive amounts, and
  // other kinds go to revenue with their sign, so a void's negative till entry lowers its method's
  // revenue. Payouts from the safe account are booked under the posting's method.
  for (const auto& r : rows) {
    if (!within(r, day.from, day.to) || !is_takings_kind(r.kind))
      continue;
    const bool out = r.kind == "refund" || r.kind == "deposit_withdrawal";
    if (is_till(r))
      (out ? by_method[till_method(r)].second : by_method[till_method(r)].first) +=
          out ? -r.amount : r.amount;
    else if (out && r.account == "safe:" + r.register_)
      by_method[r.method].second -= r.amount;
  }
  // The totals are the sums of the per-method columns.
  std::int64_t revenue = 0, refunds = 0;
  json expected_methods = json::array();
  for (const auto& [method, io] : by_method) {
    revenue += io.first;
    refunds += io.second;
    expected_methods.push_back({{"method", method},
                                {"revenue_uzs", io.first},
                                {"refund_uzs", io.second},
                                {"net_uzs", io.first - io.second}});
  }
  EXPECT_EQ(report["by_method"], expected_methods);
  const std::int64_t day_expenses = sum(
      rows, [&](const Row& r) { return within(r, day.from, day.to) && r.account == "expenses"; });
  EXPECT_EQ(report["totals"]["revenue_uzs"], revenue);
  EXPECT_EQ(report["totals"]["refund_uzs"], refunds);
  EXPECT_EQ(report["totals"]["expenses_uzs"], day_expenses);
  EXPECT_EQ(report["totals"]["net_uzs"], revenue - refunds - day_expenses);
  // Transfers are encashment entries landing in any safe account during the day.
  EXPECT_EQ(report["transfers_uzs"], sum(rows, [&](const Row& r) {
              return within(r, day.from, day.to) && r.kind == "encashment" &&
                     starts(r.account, "safe:");
            }));
  const json& cash = report["cash"];
  // Opening adds both shifts' opening cash: 100 000 + counted_first.
  EXPECT_EQ(cash["opening_uzs"], 100000 + counted_first);
  // Expected is the first shift's expected cash at close plus the drawer's current balance.
  EXPECT_EQ(cash["expected_uzs"], expected_first + sum(rows, [](const Row& r) {
                                    return r.account == "drawer:reception";
                                  }));
  // Only the closed shift has a count, so actual is its count and the difference is its -1000.
  EXPECT_EQ(cash["actual_uzs"], counted_first);
  EXPECT_EQ(cash["difference_uzs"], -1000);
  EXPECT_EQ(cash["open_shifts_count"], 1);
  ASSERT_EQ(report["shifts"].size(), 2u);
  // The open second shift has no count yet.
  EXPECT_TRUE(report["shifts"][1]["actual_cash_uzs"].is_null());

  // --- the payments list: the cancelled sale is marked and left out unless asked for
  const json all = get("/api/v1/cashier/transactions?include_void=true&limit=1000");
  const json live = get("/api/v1/cashier/transactions?limit=1000");
  // Exactly one payment, the voided card sale, is hidden without include_void.
  EXPECT_EQ(all.size(), live.size() + 1);
  bool seen = false;
  for (const auto& row : all)
    if (row["id"] == card_sale) {
      seen = true;
      EXPECT_TRUE(row["is_void"].get<bool>());
      // A voided row keeps its original 100 000 and its single item line.
      EXPECT_EQ(row["amount_uzs"], 100000);
      EXPECT_EQ(row["items"].size(), 1u);
    }
  EXPECT_TRUE(seen);
  const json detail = get("/api/v1/transactions/" + card_sale);
  EXPECT_TRUE(detail["is_void"].get<bool>());
  EXPECT_EQ(detail["void_reason"], "Bemor xizmat olmadi");
}

// Money going out of the drawer or a deposit: refused without a PIN pass of the register's open
// shift, with a pass of the other register, and for a role without the right; nothing booked.
TEST_F(CashDayTest, MoneyGoingOutNeedsAFreshPinPassOfTheOpenShiftAndTheRole) {
  // The suite shares a clinic, so a reception shift may already be open; a new one opens with 0
  // only if none is.
  const auto active = as("cashier", verb::get, "/api/v1/shifts/active").body;
  if (active.is_null())
    open_shift(0);
  // A 100 000 sale that the "void" case cancels.
  const std::string sale =
      checkout(other_, 2, {{"payment_method", "cash"}, {"paid_amount_uzs", 100000}});
  // Cash enough for every payout below once the sale is cancelled.
  checkout(other_, 1, {{"payment_method", "cash"}, {"paid_amount_uzs", 50000}});
  // A +30 000 balance correction gives other_ a deposit for the payout and for the lowering
  // correction.
  ok("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
     {{"type", "patient_balance_correction"},
      {"amount_uzs", 30000},
      {"payment_method", "cash"},
      {"patient_id", other_},
      {"reason", "Oldindan to'lov kiritildi"}},
     201u);
  struct Case {
    const char* name;
    std::string role;
    verb method;
    std::string target;
    json body;
  };
  // Six operations that each take money out of the drawer or a deposit; each body is used
  // unchanged in both loops below.
  const std::vector<Case> cases = {
      {"refund",
       "cashier",
       verb::post,
       "/api/v1/cashier/refund",
       {{"patient_id", other_}, {"amount_uzs", 1000}, {"payment_method", "cash"}, {"reason", "x"}}},
      {"deposit payout",
       "cashier",
       verb::post,
       "/api/v1/cashier/deposit-withdraw",
       {{"patient_id", other_}, {"amount_uzs", 1000}, {"payment_method", "cash"}}},
      {"void",
       "clinic_admin",
       verb::patch,
       "/api/v1/transactions/" + sale + "/void",
       {{"reason", "Xato kiritilgan"}}},
      {"cash taken out by a correction",
       "clinic_admin",
       verb::post,
       "/api/v1/cashier/adjustment",
       {{"type", "cash_correction"},
        {"amount_uzs", -1000},
        {"payment_method", "cash"},
        {"reason", "Sanovda kam chiqdi"}}},
      {"a deposit lowered by a correction",
       "clinic_admin",
       verb::post,
       "/api/v1/cashier/adjustment",
       {{"type", "patient_balance_correction"},
        {"amount_uzs", -1000},
        {"payment_method", "cash"},
        {"patient_id", other_},
        {"reason", "Depozitdan ayirildi"}}},
      {"encashment",
       "cashier",
       verb::post,
       "/api/v1/cashier/encash",
       {{"amount_uzs", 1000}, {"destination", "Bank"}}},
  };
  // A snapshot of all entries, compared after every refusal.
  const auto before = all_entries(clinic_->data_dir());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = as(c.role, c.method, c.target, c.body);
    // Expected to be refused with PIN_REQUIRED before any pass of this role on reception.
    EXPECT_EQ(r.status, 403u) << r.body;
    EXPECT_EQ(r.body["error"]["code"], "PIN_REQUIRED") << r.body;
    // A pass of the inpatient register's shift does not serve the reception desk.
    const auto inpatient = as("cashier", verb::post, "/api/v1/shifts/open",
                              {{"operator_id", duty_},
                               {"pin", "2468"},
                               {"opening_cash_uzs", 0},
                               {"register", "inpatient"}});
    // 409 is accepted because the inpatient shift may already be open from an earlier case.
    ASSERT_TRUE(inpatient.status == 201u || inpatient.status == 409u) << inpatient.body;
    // This pass is for the role's own session, but on the inpatient register.
    pin(c.role, "inpatient");
    r = as(c.role, c.method, c.target, c.body);
    EXPECT_EQ(r.status, 403u) << r.body;
    // The PIN given at another desk's session does not serve this one.
    pin("receptionist");
    r = as(c.role, c.method, c.target, c.body);
    EXPECT_EQ(r.status, 403u) << r.body;
  }
  // Cancelling a payment and correcting by hand belong to the administrators, PIN or not.
  pin("receptionist");
  EXPECT_EQ(as("receptionist", verb::patch, "/api/v1/transactions/" + sale + "/void",
               {{"reason", "Xato kiritilgan"}})
                .status,
            403u);
  pin("receptionist");
  // cases[3] is the cash correction taking 1 000 out of the drawer.
  EXPECT_EQ(as("receptionist", verb::post, "/api/v1/cashier/adjustment", cases[3].body).status,
            403u);
  // After every refusal the ledger must be exactly as it was.
  EXPECT_EQ(all_entries(clinic_->data_dir()), before) << "nothing was booked";

  // With a fresh pass each goes through, once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh pass on reception before it goes through.
    pin(c.role);
    const auto r = as(c.role, c.method, c.target, c.body);
    EXPECT_TRUE(r.status == 200u || r.status == 201u) << r.body;
    // A second call is refused with 403, as its pass is used up, except the void: a second void of
    // the same sale answers 409.
    EXPECT_EQ(as(c.role, c.method, c.target, c.body).status,
              std::string(c.name) == "void" ? 409u : 403u)
        << "one pass serves one operation";
  }
}

// Bad input to the new routes is a 422 naming the field, and changes nothing.
TEST_F(CashDayTest, RefusesBadInputNamingTheField) {
  // A snapshot of all entries; no refused request may book anything.
  const auto before = all_entries(clinic_->data_dir());
  struct Case {
    std::string role, target, field;
    json body;
  };
  // Each case has one bad or missing field, which must be named in fieldErrors: a zero amount,
  // source "bank", a far-future date, an unknown category, a refund without a reason, an unknown
  // patient, a payout far above any deposit this suite gives owing_, and a balance correction with
  // no patient.
  const std::vector<Case> cases = {
      {"cashier", "/api/v1/cashier/expenses", "amount_uzs", {{"amount_uzs", 0}}},
      {"cashier", "/api/v1/cashier/expenses", "source", {{"amount_uzs", 10}, {"source", "bank"}}},
      {"cashier",
       "/api/v1/cashier/expenses",
       "expense_date",
       {{"amount_uzs", 10}, {"expense_date", "2099-01-01"}}},
      {"cashier",
       "/api/v1/cashier/expenses",
       "category_id",
       {{"amount_uzs", 10}, {"category_id", "no-such"}}},
      {"cashier",
       "/api/v1/cashier/refund",
       "reason",
       {{"patient_id", other_}, {"amount_uzs", 10}, {"payment_method", "cash"}}},
      {"cashier",
       "/api/v1/cashier/refund",
       "patient_id",
       {{"patient_id", "no-such"},
        {"amount_uzs", 10},
        {"payment_method", "cash"},
        {"reason", "x"}}},
      {"cashier",
       "/api/v1/cashier/deposit-withdraw",
       "amount_uzs",
       {{"patient_id", owing_}, {"amount_uzs", 1'000'000'000}, {"payment_method", "cash"}}},
      {"clinic_admin",
       "/api/v1/cashier/adjustment",
       "patient_id",
       {{"type", "patient_balance_correction"},
        {"amount_uzs", 1000},
        {"payment_method", "cash"},
        {"reason", "Bemorsiz tuzatish"}}},
  };
  // Every case here is a POST.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " " + c.field);
    const auto r = as(c.role, verb::post, c.target, c.body);
    EXPECT_EQ(r.status, 422u) << r.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.field)) << r.body;
  }
  // from must be a date or a moment, so a word is refused.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/cashier/cash-flow?from=yesterday").status, 422u);
  // A well-formed date for a day that does not exist in February is refused too.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shifts/day-report?date=2026-02-30").status, 422u);
  // The failed checks, the bad report queries included, leave the ledger unchanged.
  EXPECT_EQ(all_entries(clinic_->data_dir()), before);
}

}  // namespace
}  // namespace tulpor::testing::clinic
