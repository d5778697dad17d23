// The one money maximum against the real binary: every money field of every money route refuses
// one so'm above it, 2^63−1, a negative where none is allowed, a fraction and a text, naming the
// field and storing nothing; the maximum itself is taken, and afterwards every read that sums
// money still answers.
#include <gtest/gtest.h>

#include <limits>

#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// One so'm above this is refused, and this value itself is accepted. After the three postings at
// the end, the safe holds kMax plus the earlier 1000.
constexpr std::int64_t kMax = 1'000'000'000'000;  // packages/schemas/src/money/limits.json

class MoneyLimitsTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    duty_ = make_operator(*clinic_, "Shahlo Ahmedova", "9264");
    patient_ = make_patient(*clinic_, "Ulug'bek Sobirov");
    const auto r = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                      {{"name_i18n", {{"uz-Latn", "Konsultatsiya"}}}, {"price_uzs", 50000}});
    ASSERT_EQ(r.status, 201u) << r.body;
    service_ = r.body["id"];
  }
  // How many rows the money tables hold: a refusal must not change any of them.
  static std::vector<std::int64_t> stored() {
    auto c = open_store(clinic_->data_dir());
    std::vector<std::int64_t> out;
    // The row counts of these six tables, including the PIN passes, are compared before and after
    // each refusal to show nothing was written.
    for (const char* table : {"ledger_postings", "ledger_entries", "shifts", "transactions",
                              "transaction_payments", "shift_pin_passes"}) {
      // A count(*) query always returns exactly one row, so a single step reads it.
      auto s = c.prepare(std::string("SELECT count(*) FROM ") + table);
      s.step();
      out.push_back(s.column_int(0));
    }
    return out;
  }
  // This checkout is valid as it stands: one consultation at its catalog price, paid in full in
  // cash with a matching leg and no debt. Only the field a route case swaps in makes it wrong.
  static json checkout_body() {
    return {{"patient", {{"id", patient_}}},
            {"doctor_id", nullptr},
            {"items",
             {{{"service_id", service_},
               {"quantity", 1},
               {"unit_price_uzs", 50000},
               {"discount_uzs", 0}}}},
            {"payment_method", "cash"},
            {"paid_amount_uzs", 50000},
            {"debt_uzs", 0},
            {"payments", {{{"method", "cash"}, {"amount_uzs", 50000}}}},
            {"add_to_queue", false}};
  }

  static inline std::string duty_, patient_, service_;
};

TEST_F(MoneyLimitsTest, EveryMoneyFieldRefusesWhatIsBeyondTheOneMaximumAndStoresNothing) {
  // Reception is opened first, so the close route has a shift id and a refusal comes from the
  // amount rather than from a closed shift.
  const auto opened = as("cashier", verb::post, "/api/v1/shifts/open",
                         {{"operator_id", duty_}, {"pin", "9264"}, {"opening_cash_uzs", 0}});
  ASSERT_EQ(opened.status, 201u) << opened.body;
  const std::string shift = opened.body["id"];
  // The deposit gives the edit route an id to patch and puts 1000 in the safe.
  const auto deposit = as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                          {{"amount_uzs", 1000}, {"reason", "Boshlang'ich"}});
  ASSERT_EQ(deposit.status, 201u) << deposit.body;
  const std::string deposit_id = deposit.body["id"];

  struct Route {
    std::string name;
    verb method;
    std::string path;
    json body;          // a valid body
    // The pointer reaches nested places such as /items/0/unit_price_uzs. The error name is the
    // same place in the dotted form that fieldErrors uses.
    std::string field;  // the money field, a JSON pointer into the body
    std::string error;  // the name fieldErrors gives it
    // This is set only for the adjustment. Such routes take negatives, so they are probed below
    // −kMax instead of with −1.
    bool signed_ = false;
    std::string role = "clinic_admin";
  };
  // The open case names the inpatient register because reception is already open.
  const std::vector<Route> routes = {
      {"open",
       verb::post,
       "/api/v1/shifts/open",
       {{"operator_id", duty_},
        {"pin", "9264"},
        {"opening_cash_uzs", 0},
        {"register", "inpatient"}},
       "/opening_cash_uzs",
       "opening_cash_uzs"},
      {"close",
       verb::patch,
       "/api/v1/shifts/" + shift + "/close",
       {{"actual_cash_uzs", 0}},
       "/actual_cash_uzs",
       "actual_cash_uzs"},
      {"encash",
       verb::post,
       "/api/v1/cashier/encash",
       {{"amount_uzs", 1}, {"destination", "Bank"}},
       "/amount_uzs",
       "amount_uzs"},
      {"safe deposit",
       verb::post,
       "/api/v1/cashier/safe-deposit",
       {{"amount_uzs", 1}, {"reason", "Egasidan"}},
       "/amount_uzs",
       "amount_uzs"},
      {"safe deposit edit",
       verb::patch,
       "/api/v1/cashier/safe-deposit/" + deposit_id,
       {{"amount_uzs", 1}},
       "/amount_uzs",
       "amount_uzs"},
      {"debt payment",
       verb::post,
       "/api/v1/cashier/debt-payment",
       {{"patient_id", patient_}, {"amount_uzs", 1}, {"payment_method", "card"}},
       "/amount_uzs",
       "amount_uzs"},
      {"adjustment",
       verb::post,
       "/api/v1/cashier/adjustment",
       {{"type", "cash_correction"},
        {"amount_uzs", 1},
        {"payment_method", "card"},
        {"reason", "Chegara tekshiruvi uchun"}},
       "/amount_uzs",
       "amount_uzs",
       true},
      {"refund",
       verb::post,
       "/api/v1/cashier/refund",
       {{"patient_id", patient_}, {"amount_uzs", 1}, {"payment_method", "card"}, {"reason", "x"}},
       "/amount_uzs",
       "amount_uzs"},
      {"deposit payout",
       verb::post,
       "/api/v1/cashier/deposit-withdraw",
       {{"patient_id", patient_}, {"amount_uzs", 1}, {"payment_method", "card"}},
       "/amount_uzs",
       "amount_uzs"},
      {"expense",
       verb::post,
       "/api/v1/cashier/expenses",
       {{"amount_uzs", 1}, {"payment_method", "card"}},
       "/amount_uzs",
       "amount_uzs"},
      {"checkout paid", verb::post, "/api/v1/reception/checkout", checkout_body(),
       "/paid_amount_uzs", "paid_amount_uzs"},
      {"checkout debt", verb::post, "/api/v1/reception/checkout", checkout_body(), "/debt_uzs",
       "debt_uzs"},
      {"checkout price", verb::post, "/api/v1/reception/checkout", checkout_body(),
       "/items/0/unit_price_uzs", "items.0.unit_price_uzs"},
      {"checkout discount", verb::post, "/api/v1/reception/checkout", checkout_body(),
       "/items/0/discount_uzs", "items.0.discount_uzs"},
      {"checkout leg", verb::post, "/api/v1/reception/checkout", checkout_body(),
       "/payments/0/amount_uzs", "payments.0.amount_uzs"},
  };
  // A single snapshot serves every case, because each refusal must leave the counts exactly where
  // they started.
  const auto before = stored();
  for (const auto& route : routes) {
    // 2^63−1 fits an int64 but is far above kMax. 2^64−1 is stored by the JSON library as an
    // unsigned number beyond any int64. The text case is digits in a string, so only its type is
    // wrong.
    std::vector<std::pair<std::string, json>> values = {
        {"max + 1", kMax + 1},
        {"2^63 - 1", std::numeric_limits<std::int64_t>::max()},
        {"2^64 - 1", std::numeric_limits<std::uint64_t>::max()},
        {"a fraction", 1.5},
        {"a text", "1000"},
    };
    if (route.signed_) {
      values.push_back({"-(max + 1)", -kMax - 1});
      values.push_back({"-2^63", std::numeric_limits<std::int64_t>::min()});
    } else {
      values.push_back({"negative", -1});
    }
    for (const auto& [label, value] : values) {
      SCOPED_TRACE(route.name + ": " + label);
      json body = route.body;
      // Assigning through a json_pointer replaces the value in place, including inside the items
      // and payments arrays.
      body[json::json_pointer(route.field)] = value;
      const auto r = clinic_->as(route.role, route.method, route.path, body);
      // ASSERT stops at the first case that is accepted, since every later snapshot comparison
      // would then be off.
      ASSERT_EQ(r.status, 422u) << r.body;
      EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(route.error)) << r.body;
      EXPECT_EQ(stored(), before);
    }
  }

  // The maximum itself is an amount like any other, and the reads that sum it stay whole.
  ASSERT_EQ(as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
               {{"amount_uzs", kMax}, {"reason", "Chegaraning o'zi"}})
                .status,
            201u);
  // A cash debt payment of kMax by a patient with no debt puts kMax in the reception drawer.
  ASSERT_EQ(as("cashier", verb::post, "/api/v1/cashier/debt-payment",
               {{"patient_id", patient_}, {"amount_uzs", kMax}, {"payment_method", "cash"}})
                .status,
            201u);
  // The signed limit itself is taken. Because the payment method is card, the drawer's cash stays
  // at kMax.
  ASSERT_EQ(as("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
               {{"type", "cash_correction"},
                {"amount_uzs", -kMax},
                {"payment_method", "card"},
                {"reason", "Chegara tekshiruvi uchun"}})
                .status,
            201u);
  // These reads sum amounts that now reach kMax and beyond. Each must still answer 200.
  for (const std::string& path : std::vector<std::string>{
           "/api/v1/shifts", "/api/v1/shifts/" + shift + "/expected-cash", "/api/v1/shifts/active",
           "/api/v1/shifts/recent-closed", "/api/v1/cashier/kpis", "/api/v1/cashier/safe-balance",
           "/api/v1/cashier/cash-on-hand", "/api/v1/cashier/cash-on-hand-entries",
           "/api/v1/cashier/safe-entries", "/api/v1/cashier/debtors", "/api/v1/cashier/cash-flow",
           "/api/v1/cashier/transactions", "/api/v1/cashier/expenses", "/api/v1/shifts/day-report",
           "/api/v1/shifts/" + shift + "/report", "/api/v1/cashier/shifts/" + shift + "/breakdown",
           "/api/v1/cashier/patients/" + patient_ + "/balance"}) {
    const auto r = as("cashier", verb::get, path);
    EXPECT_EQ(r.status, 200u) << path << r.body;
  }
  // The safe holds the 1000 deposited earlier plus kMax: 1'000'000'001'000.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/cashier/safe-balance").body["safe_balance_uzs"],
            kMax + 1000);
  // The expected cash is the opening 0 plus the kMax cash debt payment; the card correction does
  // not enter it.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shifts/" + shift + "/expected-cash")
                .body["expected_cash_uzs"],
            kMax);
  // Counting exactly the expected kMax lets the close succeed with the maximum as its actual cash.
  const auto closed =
      as("cashier", verb::patch, "/api/v1/shifts/" + shift + "/close", {{"actual_cash_uzs", kMax}});
  EXPECT_EQ(closed.status, 200u) << closed.body;
}

}  // namespace
}  // namespace tulpor::testing::clinic
