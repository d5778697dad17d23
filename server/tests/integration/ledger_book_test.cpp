// Every money operation against the real binary, with the whole ledger checked after each one:
// the balance of every account of the clinic, summed from the ledger rows, must equal the
// balances the test computed itself from what it sent — the drawer and safe of both registers,
// providers, patients' debts and deposits, revenue, corrections, owner equity, cash that left
// the clinic and the over/short of openings and closings. A refused operation moves nothing.
#include "ledger_book.h"

#include <gtest/gtest.h>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

constexpr std::int64_t kConsultation = 50'000;
constexpr std::int64_t kUltrasound = 120'000;

class LedgerBookTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    const std::string duty = make_operator(*clinic_, "Malika Karimova", "1357");
    owing_ = make_patient(*clinic_, "Jasur Qodirov");
    other_ = make_patient(*clinic_, "Nigora Ergasheva");
    const std::string clinic_id =
        as("receptionist", verb::get, "/api/v1/patients/" + owing_).body["clinic_id"];
    consultation_ = make_service("Konsultatsiya", kConsultation);
    ultrasound_ = make_service("UZI tekshiruvi", kUltrasound);
    desk_ = std::make_unique<MoneyDesk>(*clinic_, clinic_id, duty, "1357");
  }
  static void TearDownTestSuite() {
    desk_.reset();
    DemoClinicTest::TearDownTestSuite();
  }
  // Each test starts from the ledger as it is, with no shift open.
  void SetUp() override { desk_->start(); }

  static std::string make_service(const std::string& name, std::int64_t price) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                      {{"name_i18n", {{"uz-Latn", name}}}, {"price_uzs", price}});
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  static json line(const std::string& service, std::int64_t quantity, std::int64_t price,
                   std::int64_t discount = 0) {
    return {{"service_id", service},
            {"quantity", quantity},
            {"unit_price_uzs", price},
            {"discount_uzs", discount}};
  }
  // Two consultations and an ultrasound: 220 000.
  static json cart() {
    return json::array({line(consultation_, 2, kConsultation), line(ultrasound_, 1, kUltrasound)});
  }

  // The answer had `status` and the ledger holds the model's balances, every account of them.
  static void expect(const Reply& r, unsigned status) {
    EXPECT_EQ(r.status, status) << r.body;
    EXPECT_EQ(desk_->difference(), "");
  }

  static inline std::unique_ptr<MoneyDesk> desk_;
  static inline std::string owing_, other_, consultation_, ultrasound_;
};

TEST_F(LedgerBookTest, EveryKindOfCheckoutMovesExactlyItsAccounts) {
  expect(desk_->open("reception", 0), 201u);
  struct Case {
    const char* name;
    std::vector<Leg> legs;
    std::int64_t owed;
    bool split;
  };
  const std::vector<Case> cases = {
      {"cash", {{"cash", 220'000}}, 0, false},
      {"card", {{"card", 220'000}}, 0, false},
      {"Click, Payme, Humo, Uzcard, Uzum, transfer in one split",
       {{"click", 20'000},
        {"payme", 30'000},
        {"humo", 40'000},
        {"uzcard", 50'000},
        {"uzum", 60'000},
        {"transfer", 20'000}},
       0,
       true},
      {"Kaspi, insurance and Stripe in one split",
       {{"kaspi", 100'000}, {"insurance", 100'000}, {"stripe", 20'000}},
       0,
       true},
      {"cash and card", {{"cash", 150'000}, {"card", 70'000}}, 0, true},
      {"a split with an empty leg", {{"cash", 0}, {"humo", 220'000}}, 0, true},
      {"card with a debt part", {{"card", 20'000}}, 200'000, false},
      {"a split with a debt part", {{"cash", 100'000}, {"payme", 20'000}}, 100'000, true},
      {"all owed", {}, 220'000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect(desk_->checkout(owing_, cart(), 220'000, c.legs, c.owed, c.split), 201u);
  }
  {
    SCOPED_TRACE("a discount given by an administrator");
    expect(desk_->checkout(owing_, json::array({line(consultation_, 2, kConsultation, 30'000)}),
                           70'000, {{"cash", 70'000}}, 0, false,
                           {{"discount_reason", "Doimiy mijoz"}}, "clinic_admin"),
           201u);
  }
  {
    SCOPED_TRACE("a paid QR invoice");
    const std::string invoice = desk_->paid_qr_invoice(220'000);
    expect(desk_->checkout(owing_, cart(), 220'000, {{"click", 220'000}}, 0, false,
                           {{"provider_reference", invoice}}),
           201u);
  }
  EXPECT_EQ(desk_->model().debt(owing_), 520'000);
  expect(desk_->close("reception", desk_->model().drawer("reception")), 200u);
  {
    SCOPED_TRACE("owed with no shift open: booked, nothing enters a drawer");
    expect(desk_->checkout(other_, cart(), 220'000, {}, 220'000), 201u);
  }
}

TEST_F(LedgerBookTest, DebtPaymentsSettleTheDebtFirstAndKeepTheRestOnDeposit) {
  expect(desk_->checkout(owing_, cart(), 220'000, {}, 220'000), 201u);
  const std::int64_t owed = desk_->model().debt(owing_);
  ASSERT_GE(owed, 220'000);
  expect(desk_->open("reception", 0), 201u);
  expect(desk_->debt_payment("reception", owing_, 100'000, "cash"), 201u);
  std::int64_t paid = 100'000;
  for (const char* method :
       {"card", "transfer", "click", "payme", "humo", "uzcard", "uzum", "kaspi"}) {
    SCOPED_TRACE(method);
    expect(desk_->debt_payment("reception", owing_, 1'000, method), 201u);
    paid += 1'000;
  }
  // Card pays the rest of the debt and 30 000 beyond it, which the clinic keeps on deposit.
  const auto r = desk_->debt_payment("reception", owing_, owed - paid + 30'000, "card");
  expect(r, 201u);
  EXPECT_EQ(r.body["debt_uzs"], 0);
  EXPECT_EQ(desk_->model().deposit(owing_), r.body["deposit_uzs"]);
  // A patient who owes nothing: the cash becomes a deposit.
  const std::string owes_nothing = make_patient(*clinic_, "Sherzod Rasulov");
  expect(desk_->debt_payment("reception", owes_nothing, 45'000, "cash"), 201u);
  EXPECT_EQ(desk_->model().deposit(owes_nothing), 45'000);
  EXPECT_EQ(desk_->book().at("patient_deposit:" + owes_nothing), -45'000);
  // The inpatient register: cash needs its own shift, other methods do not.
  expect(desk_->debt_payment("inpatient", other_, 10'000, "cash"), 409u);
  expect(desk_->debt_payment("inpatient", other_, 10'000, "payme"), 201u);
  expect(desk_->open("inpatient", 0), 201u);
  expect(desk_->debt_payment("inpatient", other_, 10'000, "cash"), 201u);
  expect(desk_->close("inpatient", 10'000), 200u);
  expect(desk_->close("reception", desk_->model().drawer("reception")), 200u);
}

TEST_F(LedgerBookTest, CorrectionsMoveTheDrawerTheProviderOrThePatientAgainstCorrections) {
  expect(desk_->cash_correction("reception", 5'000, "cash"), 409u);  // no open shift
  expect(desk_->open("reception", 0), 201u);
  expect(desk_->cash_correction("reception", 12'000, "cash"), 201u);
  expect(desk_->cash_correction("reception", -7'000, "cash"), 201u);
  expect(desk_->cash_correction("reception", -3'000, "card"), 201u);
  expect(desk_->cash_correction("inpatient", 4'000, "click"), 201u);
  expect(desk_->patient_correction(other_, 25'000), 201u);
  expect(desk_->patient_correction(other_, -40'000), 201u);
  expect(desk_->close("reception", desk_->model().drawer("reception")), 200u);
}

TEST_F(LedgerBookTest, EncashmentsSafeDepositsAndShiftDifferences) {
  // An opening stating other cash than the books hold books the difference.
  const std::int64_t books = desk_->model().drawer("reception");
  expect(desk_->open("reception", books + 150'000), 201u);
  expect(desk_->checkout(owing_, cart(), 220'000, {{"cash", 220'000}}, 0), 201u);
  for (const std::string destination : {"Seyf", "Bank", "Inkassator", "Boshqa"}) {
    SCOPED_TRACE(destination);
    expect(desk_->encash("reception", 40'000, destination), 200u);
  }
  expect(desk_->encash("reception", desk_->model().drawer("reception") + 1'000, "Seyf"), 422u);

  expect(desk_->safe_deposit("reception", 300'000), 201u);
  expect(desk_->safe_deposit("inpatient", 80'000), 201u);
  const std::string edited = desk_->safe_deposits().begin()->first;
  expect(desk_->edit_safe_deposit(edited, 90'000), 200u);
  {
    SCOPED_TRACE("a new reason alone moves no money");
    const auto r =
        clinic_->as("clinic_owner", verb::patch, "/api/v1/cashier/safe-deposit/" + edited,
                    {{"reason", "Egasidan, tuzatilgan sabab"}});
    expect(r, 200u);
  }
  expect(desk_->remove_safe_deposit(edited), 200u);
  expect(desk_->remove_safe_deposit(edited), 404u);

  // Closing short, then over: each difference goes to over/short.
  const std::int64_t expected = desk_->model().drawer("reception");
  expect(desk_->close("reception", expected - 2'500, "Kamomad chiqdi"), 200u);
  expect(desk_->open("reception", expected - 2'500), 201u);  // no difference: nothing booked
  expect(desk_->close("reception", expected - 2'500 + 4'000, "Ortiqcha chiqdi"), 200u);
  // A closing of the wrong count without a note is refused and books nothing.
  expect(desk_->open("reception", 0), 201u);
  expect(desk_->close("reception", 1'000), 422u);
  expect(desk_->close("reception", 0), 200u);

  // The inpatient register keeps its own drawer, safe and over/short.
  expect(desk_->open("inpatient", 60'000), 201u);
  expect(desk_->debt_payment("inpatient", other_, 20'000, "cash"), 201u);
  expect(desk_->encash("inpatient", 50'000, "Seyf"), 200u);
  expect(desk_->encash("inpatient", 10'000, "Inkassator"), 200u);
  expect(desk_->close("inpatient", 19'000, "Bir ming kam"), 200u);
  EXPECT_EQ(desk_->model().drawer("inpatient"), 19'000);
}

}  // namespace
}  // namespace tulpor::testing::clinic
