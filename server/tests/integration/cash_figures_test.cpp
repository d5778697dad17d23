// The cash desk's figures against the real binary, each recomputed from the ledger's rows:
// the KPIs after a mix of checkouts (cash, card, split), debt payments and corrections; the
// opening cash of a shift taken as what is in the drawer, with a difference booked and shown;
// and the expected-cash record whose parts add up to the expected cash at every step.
#include <gtest/gtest.h>

#include <functional>

#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// One ledger entry with what its posting says, read straight from the store.
struct Row {
  std::string kind, register_, shift_id, account, created_at;
  std::int64_t amount_uzs;
};

class CashFiguresTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    duty_ = make_operator(*clinic_, "Zarina Qodirova", "5318");
    patient_ = make_patient(*clinic_, "Bekzod Yo'ldoshev");
    const auto r = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                      {{"name_i18n", {{"uz-Latn", "Konsultatsiya"}}}, {"price_uzs", 50000}});
    ASSERT_EQ(r.status, 201u) << r.body;
    service_ = r.body["id"];
  }

  static json open(std::int64_t opening, const json& extra = json::object()) {
    json body = {{"operator_id", duty_}, {"pin", "5318"}, {"opening_cash_uzs", opening}};
    body.update(extra);
    const auto r = as("cashier", verb::post, "/api/v1/shifts/open", body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body;
  }
  static Reply close(const std::string& id, std::int64_t counted, const char* note = nullptr) {
    json body = {{"actual_cash_uzs", counted}};
    if (note)
      body["closing_notes"] = note;
    return as("cashier", verb::patch, "/api/v1/shifts/" + id + "/close", body);
  }
  static json expected_of(const std::string& id) {
    const auto r = as("cashier", verb::get, "/api/v1/shifts/" + id + "/expected-cash");
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
  // The breakdown the closing dialog shows must add up to the expected cash it shows.
  static void expect_adds_up(const json& e) {
    EXPECT_EQ(e["opening_cash_uzs"].get<std::int64_t>() + e["cash_in_uzs"].get<std::int64_t>() -
                  e["cash_out_uzs"].get<std::int64_t>() - e["encashed_uzs"].get<std::int64_t>() +
                  e["adjustments_uzs"].get<std::int64_t>(),
              e["expected_cash_uzs"].get<std::int64_t>())
        << e;
  }
  // A checkout of `quantity` consultations (50 000 each), paid as `payment` says.
  static json checkout(std::int64_t quantity, const json& payment) {
    json body = {{"patient", {{"id", patient_}}},
                 {"doctor_id", nullptr},
                 {"items",
                  {{{"service_id", service_},
                    {"quantity", quantity},
                    {"unit_price_uzs", 50000},
                    {"discount_uzs", 0}}}},
                 {"debt_uzs", 0},
                 {"add_to_queue", false}};
    body.update(payment);
    const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body;
  }
  static void debt_payment(std::int64_t amount, const std::string& method) {
    const auto r =
        as("cashier", verb::post, "/api/v1/cashier/debt-payment",
           {{"patient_id", patient_}, {"amount_uzs", amount}, {"payment_method", method}});
    EXPECT_EQ(r.status, 201u) << r.body;
  }
  // Cash taken out of the drawer by a correction needs the open shift's PIN first.
  static void correction(std::int64_t amount, const std::string& method) {
    if (amount < 0 && method == "cash") {
      ASSERT_EQ(
          as("clinic_admin", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "5318"}})
              .status,
          200u);
    }
    const auto r = as("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
                      {{"type", "cash_correction"},
                       {"amount_uzs", amount},
                       {"payment_method", method},
                       {"reason", "Sanovdan keyin to'g'rilandi"}});
    EXPECT_EQ(r.status, 201u) << r.body;
  }
  static void encash(std::int64_t amount, const std::string& destination) {
    ASSERT_EQ(
        as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "5318"}}).status,
        200u);
    const auto r = as("cashier", verb::post, "/api/v1/cashier/encash",
                      {{"amount_uzs", amount}, {"destination", destination}});
    EXPECT_EQ(r.status, 200u) << r.body;
  }
  static std::vector<Row> rows() {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare(
        "SELECT p.kind, p.register, coalesce(p.shift_id, ''), e.account, p.created_at, "
        "e.amount_uzs FROM ledger_entries e JOIN ledger_postings p ON p.id = e.posting_id");
    std::vector<Row> out;
    while (s.step())
      out.push_back({s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3),
                     s.column_text(4), s.column_int(5)});
    return out;
  }

  static inline std::string duty_, patient_, service_;
};

TEST_F(CashFiguresTest, EveryKpiIsRecomputedFromTheLedgerRowsAfterAMixOfMoney) {
  const std::string shift = open(0)["id"];
  checkout(2, {{"payment_method", "cash"}, {"paid_amount_uzs", 100000}});
  checkout(1, {{"payment_method", "card"}, {"paid_amount_uzs", 50000}});
  checkout(3, {{"payment_method", "cash"},
               {"paid_amount_uzs", 150000},
               {"payments",
                {{{"method", "cash"}, {"amount_uzs", 90000}},
                 {{"method", "click"}, {"amount_uzs", 60000}}}}});
  checkout(2, {{"payment_method", "cash"}, {"paid_amount_uzs", 30000}, {"debt_uzs", 70000}});
  debt_payment(40000, "cash");
  debt_payment(20000, "humo");
  correction(5000, "cash");
  correction(-3000, "click");
  encash(25000, "Seyf");

  const json kpis = as("receptionist", verb::get, "/api/v1/cashier/kpis").body;
  // What the operations above took in, by method: the test's own sums...
  const json by_method = {{"cash", 100000 + 90000 + 30000 + 40000 + 5000},
                          {"card", 50000},
                          {"click", 60000 - 3000},
                          {"humo", 20000}};
  EXPECT_EQ(kpis["by_payment_method_today"], by_method) << kpis;
  EXPECT_EQ(kpis["by_payment_method_today_total"], by_method) << kpis;
  EXPECT_EQ(kpis["today"], 392000) << kpis;
  EXPECT_EQ(kpis["today_total"], 392000) << kpis;
  EXPECT_EQ(kpis["month_revenue"], 400000) << kpis;

  // ... and the same figures recomputed from the rows: entries of money kinds on the drawer or
  // a provider account, each under the method its account names.
  std::map<std::string, std::int64_t> shift_methods, day_methods;
  std::int64_t shift_total = 0, revenue = 0;
  const std::string today = kpis["date"];
  for (const auto& r : rows()) {
    if (r.register_ != "reception")
      continue;
    if (r.account == "revenue")
      revenue -= r.amount_uzs;
    const bool money_kind =
        r.kind == "payment" || r.kind == "refund" || r.kind == "deposit" || r.kind == "adjustment";
    const bool drawer = r.account == "drawer:reception";
    const bool provider = r.account.rfind("provider:", 0) == 0;
    if (!money_kind || !(drawer || provider))
      continue;
    const std::string method = drawer ? "cash" : r.account.substr(9);
    if (r.shift_id == shift) {
      shift_methods[method] += r.amount_uzs;
      shift_total += r.amount_uzs;
    }
    day_methods[method] += r.amount_uzs;  // every row of this suite was booked today
  }
  EXPECT_EQ(kpis["today"], shift_total);
  EXPECT_EQ(kpis["by_payment_method_today"], json(shift_methods));
  EXPECT_EQ(kpis["by_payment_method_today_total"], json(day_methods));
  EXPECT_EQ(kpis["month_revenue"], revenue);
  EXPECT_FALSE(today.empty());

  // The drawer panel calls a reception payment a payment, never a correction.
  const json entries = as("cashier", verb::get, "/api/v1/cashier/cash-on-hand-entries").body;
  std::map<std::string, int> labels;
  for (const auto& e : entries)
    ++labels[e["kind"].get<std::string>() + "/" + e["ref_type"].get<std::string>()];
  EXPECT_EQ(labels, (std::map<std::string, int>{{"payment/cash_payment", 4},
                                                {"adjustment/cash_adjustment", 1},
                                                {"encashment/encashment", 1}}))
      << entries;
  expect_adds_up(expected_of(shift));
  EXPECT_EQ(close(shift, 240000).status, 200u);
}

TEST_F(CashFiguresTest, TheStatedOpeningCashIsWhatIsInTheDrawerAndADifferenceIsBookedNotAdded) {
  const std::int64_t book =
      as("cashier", verb::get, "/api/v1/cashier/cash-on-hand").body["cash_on_hand_uzs"];
  const std::string one = open(100000)["id"];
  // The drawer's books say `book`; opened with 100 000, the difference is booked and shown.
  auto e = expected_of(one);
  EXPECT_EQ(e["opening_cash_uzs"], 100000);
  EXPECT_EQ(e["carried_cash_uzs"], book);
  EXPECT_EQ(e["opening_diff_uzs"], 100000 - book);
  EXPECT_EQ(e["expected_cash_uzs"], 100000);
  expect_adds_up(e);
  ASSERT_EQ(close(one, 100000).status, 200u);

  // The next shift states the 100 000 that is in the drawer: nothing is counted twice.
  const std::string two = open(100000)["id"];
  e = expected_of(two);
  EXPECT_EQ(e["carried_cash_uzs"], 100000);
  EXPECT_EQ(e["opening_diff_uzs"], 0);
  EXPECT_EQ(e["expected_cash_uzs"], 100000) << e;
  expect_adds_up(e);
  const auto closed = close(two, 100000);
  ASSERT_EQ(closed.status, 200u) << closed.body;
  EXPECT_EQ(closed.body["cash_diff_uzs"], 0);

  // A third states 90 000: 10 000 short at opening, booked against over/short with the shift.
  const std::string three = open(90000)["id"];
  e = expected_of(three);
  EXPECT_EQ(e["opening_diff_uzs"], -10000);
  EXPECT_EQ(e["expected_cash_uzs"], 90000);
  expect_adds_up(e);
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shifts/active").body["opening_diff_uzs"], -10000);
  {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare(
        "SELECT e.account, e.amount_uzs FROM ledger_postings p JOIN ledger_entries e ON "
        "e.posting_id = p.id WHERE p.kind = 'shift_open' AND p.ref_type = 'shift' AND "
        "p.ref_id = ?1 AND p.shift_id = ?1 ORDER BY e.account");
    s.bind(1, three);
    std::vector<std::pair<std::string, std::int64_t>> got;
    while (s.step())
      got.emplace_back(s.column_text(0), s.column_int(1));
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int64_t>>{
                       {"cash_over_short:reception", 10000}, {"drawer:reception", -10000}}));
  }
  ASSERT_EQ(close(three, 90000).status, 200u);
  bool listed = false;
  for (const auto& s : as("cashier", verb::get, "/api/v1/shifts").body)
    if (s["id"] == three) {
      listed = true;
      EXPECT_EQ(s["opening_diff_uzs"], -10000) << s;
      EXPECT_EQ(s["cash_diff_uzs"], 0) << s;
    }
  EXPECT_TRUE(listed);
  EXPECT_EQ(
      as("cashier", verb::get, "/api/v1/shifts/recent-closed?limit=1").body[0]["opening_diff_uzs"],
      -10000);
  EXPECT_TRUE(unbalanced_postings(clinic_->data_dir()).empty());
}

TEST_F(CashFiguresTest, TheExpectedCashBreakdownAddsUpAtEveryStepEncashmentsIncluded) {
  const std::string shift = open(50000)["id"];
  const std::vector<std::function<void()>> steps = {
      [] {
        checkout(2, {{"payment_method", "cash"}, {"paid_amount_uzs", 100000}});
      },
      [] {
        checkout(1, {{"payment_method", "cash"},
                     {"paid_amount_uzs", 50000},
                     {"payments",
                      {{{"method", "cash"}, {"amount_uzs", 30000}},
                       {{"method", "card"}, {"amount_uzs", 20000}}}}});
      },
      [] { debt_payment(20000, "cash"); },
      [] { correction(-5000, "cash"); },
      [] { correction(2000, "cash"); },
      [] { encash(40000, "Seyf"); },
      [] { encash(10000, "Bank"); },
  };
  for (const auto& step : steps) {
    step();
    expect_adds_up(expected_of(shift));
  }
  const json e = expected_of(shift);
  EXPECT_EQ(e["opening_cash_uzs"], 50000);
  EXPECT_EQ(e["cash_in_uzs"], 150000);
  EXPECT_EQ(e["cash_out_uzs"], 0);
  EXPECT_EQ(e["encashed_uzs"], 50000);
  EXPECT_EQ(e["adjustments_uzs"], -3000);
  EXPECT_EQ(e["card_in_uzs"], 20000);
  EXPECT_EQ(e["expected_cash_uzs"], 147000);
  EXPECT_EQ(e["expected_cash_uzs"],
            as("cashier", verb::get, "/api/v1/cashier/cash-on-hand").body["cash_on_hand_uzs"]);

  // Counted 1 000 short: closing fixes the figure; the closed record still adds up.
  ASSERT_EQ(close(shift, 146000, "Bir ming yetishmadi").status, 200u);
  const json closed = expected_of(shift);
  EXPECT_EQ(closed["expected_cash_uzs"], 147000);
  expect_adds_up(closed);
}

}  // namespace
}  // namespace tulpor::testing::clinic
