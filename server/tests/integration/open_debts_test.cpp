// The patient's open debts at the desk against the real binary: a walk-in queued from the board
// (its service booked as debt) is listed for its patient with the part still owed, settled
// through the debt payment, and then owed no more, with revenue booked once; partial payments
// leave the rest open; receipt numbers of sales follow each other per clinic.
#include <gtest/gtest.h>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Used as the unit price, the line amount and the debt in every walk-in, so each sale here is owed
// 80000 in full until it is paid.
constexpr std::int64_t kPrice = 80000;

// The static members are set once for the whole suite, so every test shares one service, one
// doctor and one open shift. Each test queues a new patient, which keeps one test's debts out of
// another's lists, but the ledger and the drawer are shared, so cash and revenue are checked as
// differences.
class OpenDebtsTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    // The operator's PIN must be the one the shift is later opened with, so the operator has to be
    // made before the shift.
    duty_ = make_operator(*clinic_, "Kamola Yusupova", "1357");
    const auto service =
        as("clinic_admin", verb::post, "/api/v1/catalog/services",
           {{"name_i18n", {{"uz-Latn", "Kardiolog ko‘rigi"}}}, {"price_uzs", kPrice}});
    ASSERT_EQ(service.status, 201u) << service.body;
    service_ = service.body["id"];
    const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
    ASSERT_EQ(doctors.status, 200u) << doctors.body;
    ASSERT_FALSE(doctors.body.empty());
    // The first listed doctor is taken; the assertion above makes sure there is one.
    doctor_ = doctors.body[0]["id"];
    // The shift opens with 0 in the drawer; expected_cash reads this shift, so cash taken at the
    // desk shows up there.
    const auto shift = as("cashier", verb::post, "/api/v1/shifts/open",
                          {{"operator_id", duty_}, {"pin", "1357"}, {"opening_cash_uzs", 0}});
    ASSERT_EQ(shift.status, 201u) << shift.body;
    shift_ = shift.body["id"];
  }

  // What the queue page's walk-in dialog sends: a new patient, the service owed in full.
  static Reply walk_in(const std::string& last_name) {
    // The sum adds up for the one line: 1 × 80000 − 0 discount = 80000, paid 0, debt 80000. The
    // reply is returned unchecked, so callers assert the 201 themselves.
    return as("receptionist", verb::post, "/api/v1/reception/checkout",
              {{"patient", {{"first_name", "Jasur"}, {"last_name", last_name}}},
               {"doctor_id", doctor_},
               {"items",
                {{{"service_id", service_},
                  {"quantity", 1},
                  {"unit_price_uzs", kPrice},
                  {"discount_uzs", 0}}}},
               {"payment_method", "debt"},
               {"paid_amount_uzs", 0},
               {"debt_uzs", kPrice},
               {"add_to_queue", true}});
  }
  // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns a
  // value; on a bad status the body is still returned and the checks that follow fail.
  static json open_debts(const std::string& patient) {
    const auto r =
        as("receptionist", verb::get, "/api/v1/reception/open-debts?patient_id=" + patient);
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
  static Reply pay(const std::string& patient, std::int64_t amount, const std::string& method) {
    return as("receptionist", verb::post, "/api/v1/cashier/debt-payment",
              {{"patient_id", patient}, {"amount_uzs", amount}, {"payment_method", method}});
  }
  // Balances are keyed by account name. An account that was never posted may be missing, so
  // callers read a missing key as 0.
  static std::map<std::string, std::int64_t> ledger() { return balances(clinic_->data_dir()); }
  static std::int64_t expected_cash() {
    const auto r = as("cashier", verb::get, "/api/v1/shifts/" + shift_ + "/expected-cash");
    EXPECT_EQ(r.status, 200u) << r.body;
    // A missing field yields −1 instead of throwing, so the differences compared by the tests come
    // out wrong and fail.
    return r.body.value("expected_cash_uzs", std::int64_t{-1});
  }

  // Inline static members need no definition outside the class (C++17).
  static inline std::string duty_, service_, doctor_, shift_;
};

TEST_F(OpenDebtsTest, AWalkInIsSettledAtTheDeskAndOwedNoMoreWithRevenueBookedOnce) {
  // Snapshots taken before the sale, because earlier tests in the suite post to the same ledger
  // and the same shift.
  const auto before = ledger();
  const std::int64_t cash_before = expected_cash();
  const auto queued = walk_in("Qodirov");
  ASSERT_EQ(queued.status, 201u) << queued.body;
  const std::string patient = queued.body["patient_id"];
  // The per-patient receivable account as the ledger names it: "patient_debt:" followed by the
  // patient id.
  const std::string debt_account = "patient_debt:" + patient;

  const json open = open_debts(patient);
  EXPECT_EQ(open["debt_uzs"], kPrice);
  ASSERT_EQ(open["sales"].size(), 1u) << open;
  const json& sale = open["sales"][0];
  EXPECT_EQ(sale["transaction_id"], queued.body["transaction_id"]);
  EXPECT_EQ(sale["open_uzs"], kPrice);
  EXPECT_EQ(sale["ticket_code"], queued.body["ticket_code"]);
  ASSERT_EQ(sale["lines"].size(), 1u);
  EXPECT_EQ(sale["lines"][0]["name"], "Kardiolog ko‘rigi");
  EXPECT_EQ(sale["lines"][0]["amount_uzs"], kPrice);

  // Paying exactly the open amount (80000) in cash should close the sale and put the money in the
  // drawer.
  const auto paid = pay(patient, sale["open_uzs"], "cash");
  ASSERT_EQ(paid.status, 201u) << paid.body;
  EXPECT_EQ(paid.body["debt_uzs"], 0);

  // Nothing is left open, and the ledger agrees: the patient owes 0, revenue moved once by the
  // price (at the walk-in), and the drawer holds the payment.
  EXPECT_TRUE(open_debts(patient)["sales"].empty());
  EXPECT_EQ(open_debts(patient)["debt_uzs"], 0);
  const auto after = ledger();
  // Guarded with count because a settled account may not appear in the balances at all.
  EXPECT_EQ(after.count(debt_account) ? after.at(debt_account) : 0, 0);
  const auto revenue = [](const std::map<std::string, std::int64_t>& b) {
    return b.count("revenue") ? b.at("revenue") : 0;
  };
  // Revenue sits on the negative side of the ledger, so booking 80000 moves it by −80000. If the
  // debt payment booked revenue again, the move would be −160000.
  EXPECT_EQ(revenue(after) - revenue(before), -kPrice);
  // The walk-in took no cash, so the whole rise of 80000 comes from the debt payment.
  EXPECT_EQ(expected_cash() - cash_before, kPrice);
  // Every posting written so far must balance, including those from earlier tests.
  EXPECT_TRUE(unbalanced_postings(clinic_->data_dir()).empty());
}

// The part payment is by card, so it leaves this suite's cash drawer alone. After it, 80000 −
// 30000 = 50000 stays open.
TEST_F(OpenDebtsTest, APartPaymentLeavesTheRestOpenAndOlderDebtIsPaidFirst) {
  const auto first = walk_in("Ergashev");
  ASSERT_EQ(first.status, 201u) << first.body;
  const std::string patient = first.body["patient_id"];
  ASSERT_EQ(pay(patient, 30000, "card").status, 201u);
  json open = open_debts(patient);
  ASSERT_EQ(open["sales"].size(), 1u) << open;
  EXPECT_EQ(open["sales"][0]["open_uzs"], kPrice - 30000);

  // A second sale the same day for the same patient: the newest is listed first, whole; the
  // older keeps what is still owed on it.
  const auto second = as("receptionist", verb::post, "/api/v1/reception/checkout",
                         {{"patient", {{"id", patient}}},
                          {"doctor_id", nullptr},
                          {"items",
                           {{{"service_id", service_},
                             {"quantity", 1},
                             {"unit_price_uzs", kPrice},
                             {"discount_uzs", 0}}}},
                          {"payment_method", "debt"},
                          {"paid_amount_uzs", 0},
                          {"debt_uzs", kPrice},
                          {"add_to_queue", false}});
  // This sale is for the existing patient by id, with no doctor and no queue ticket, and is owed
  // in full.
  ASSERT_EQ(second.status, 201u) << second.body;
  open = open_debts(patient);
  // 80000 + 80000 − 30000 = 130000 owed over both sales.
  EXPECT_EQ(open["debt_uzs"], 2 * kPrice - 30000);
  ASSERT_EQ(open["sales"].size(), 2u) << open;
  EXPECT_EQ(open["sales"][0]["transaction_id"], second.body["transaction_id"]);
  EXPECT_EQ(open["sales"][0]["open_uzs"], kPrice);
  // The older sale keeps 50000 open: the earlier payment stays applied to it and is not spread
  // over the new sale.
  EXPECT_EQ(open["sales"][1]["open_uzs"], kPrice - 30000);
}

TEST_F(OpenDebtsTest, RefusesWithoutAPatientOfTheClinicOrThePermission) {
  // A missing id, an empty id and an unknown id are all refused as 422 with a field error on
  // patient_id, not as 404.
  for (const std::string target :
       {"/api/v1/reception/open-debts", "/api/v1/reception/open-debts?patient_id=",
        "/api/v1/reception/open-debts?patient_id=no-such-patient"}) {
    SCOPED_TRACE(target);
    const auto r = as("receptionist", verb::get, target);
    EXPECT_EQ(r.status, 422u) << r.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains("patient_id")) << r.body;
  }
  const auto queued = walk_in("Nazarov");
  ASSERT_EQ(queued.status, 201u) << queued.body;
  const std::string patient = queued.body["patient_id"];
  // The doctor role lacks the permission for this list, so it gets 403 even for a real patient.
  const auto doctor = as("doctor", verb::get, "/api/v1/reception/open-debts?patient_id=" + patient);
  EXPECT_EQ(doctor.status, 403u) << doctor.body;
  // Another clinic does not see this clinic's patient.
  const std::string other = clinic_->found_clinic("boshqa@example.uz", "boshqa");
  const auto stranger =
      call(port(), verb::get, "/api/v1/reception/open-debts?patient_id=" + patient, nullptr, other);
  // The same 422 as for an unknown id, so the other clinic cannot tell that the patient exists.
  EXPECT_EQ(stranger.status, 422u) << stranger.body;
}

TEST_F(OpenDebtsTest, SalesGetTheClinicsNextReceiptNumber) {
  const auto a = walk_in("Rasulov");
  const auto b = walk_in("Saidov");
  ASSERT_EQ(a.status, 201u) << a.body;
  ASSERT_EQ(b.status, 201u) << b.body;
  ASSERT_TRUE(a.body["receipt_no"].is_number_integer()) << a.body;
  // The two walk-ins run one right after the other in the same clinic, so their receipt numbers
  // must differ by exactly 1.
  EXPECT_EQ(b.body["receipt_no"].get<std::int64_t>(), a.body["receipt_no"].get<std::int64_t>() + 1);
  // A registration without a sale has no receipt.
  const auto registered = as("receptionist", verb::post, "/api/v1/reception/checkout",
                             {{"patient", {{"first_name", "Ali"}, {"last_name", "Valiyev"}}},
                              {"doctor_id", doctor_},
                              {"items", json::array()},
                              {"payment_method", "cash"},
                              {"paid_amount_uzs", 0},
                              {"debt_uzs", 0},
                              {"add_to_queue", true}});
  ASSERT_EQ(registered.status, 201u) << registered.body;
  // With an empty items list there is no sale, so receipt_no is null.
  EXPECT_TRUE(registered.body["receipt_no"].is_null());
}

}  // namespace
}  // namespace tulpor::testing::clinic
