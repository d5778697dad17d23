// The drawer, the safe and money taken in, against the real binary: the PIN pass (none, another
// session's, used twice), encashment limits, the safe after an encashment to "Seyf" and a manual
// deposit that is edited and removed, who may do what and refused bodies. One clinic never
// reaching another's money: route_tables_test.cpp.
#include <gtest/gtest.h>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

class CashierTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    duty_ = make_operator(*clinic_, "Nodira Saidova", "7410");
    patient_ = make_patient(*clinic_, "Jasur Ergashev");
  }
  // Opens a shift as cashier for the duty operator, using the PIN given to it in SetUpTestSuite.
  // It returns the new shift's id, or an empty string when the reply has no id. EXPECT_EQ rather
  // than ASSERT_EQ records a failed open but lets the calling test carry on.
  static std::string open_shift(std::int64_t opening) {
    const auto r = as("cashier", verb::post, "/api/v1/shifts/open",
                      {{"operator_id", duty_}, {"pin", "7410"}, {"opening_cash_uzs", opening}});
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  // Reads the expected cash before closing, then reports exactly that figure as counted. Every
  // close made by these tests therefore declares no shortage or surplus. The read has to come
  // first, because the close body is built from its answer.
  static void close_shift(const std::string& id) {
    const auto expected = as("cashier", verb::get, "/api/v1/shifts/" + id + "/expected-cash");
    const auto r = as("cashier", verb::patch, "/api/v1/shifts/" + id + "/close",
                      {{"actual_cash_uzs", expected.body["expected_cash_uzs"]}});
    EXPECT_EQ(r.status, 200u) << r.body;
  }
  // Books a cash debt payment against the suite's patient. Cash needs an open shift: the third
  // test shows 409 NO_OPEN_SHIFT without one. Callers therefore open a shift first.
  static void pay_cash(std::int64_t amount) {
    const auto r =
        as("cashier", verb::post, "/api/v1/cashier/debt-payment",
           {{"patient_id", patient_}, {"amount_uzs", amount}, {"payment_method", "cash"}});
    EXPECT_EQ(r.status, 201u) << r.body;
  }
  // Returns only the body of a GET made as cashier. The status is not checked, so a refused read
  // shows up as a wrong figure in the caller's check.
  static json figure(const std::string& path) { return as("cashier", verb::get, path).body; }

  // Set once per suite and shared by every test. Each test opens and closes its own shifts, but
  // the operator, the patient and the clinic's ledger carry over from one test to the next.
  static std::string duty_;
  static std::string patient_;
};
// Out-of-class definitions of the static members; the class body only declares them.
std::string CashierTest::duty_;
std::string CashierTest::patient_;

// Moves 200000 from the drawer to the destination "Seyf". The safe test counts this amount in the
// reception safe's balance.
const json kEncash = {{"amount_uzs", 200000}, {"destination", "Seyf"}};

TEST_F(CashierTest, EncashmentNeedsAFreshPinPassOfTheSameSessionAndOnePassServesOnce) {
  // Opening cash is 0, so after the 500000 payment the drawer holds exactly 500000.
  const std::string shift = open_shift(0);
  pay_cash(500000);

  // No verify-pin call has been made yet in this session, so the encashment is refused with
  // PIN_REQUIRED.
  const auto bare = as("cashier", verb::post, "/api/v1/cashier/encash", kEncash);
  EXPECT_EQ(bare.status, 403u) << bare.body;
  EXPECT_EQ(bare.body["error"]["code"], "PIN_REQUIRED");
  EXPECT_EQ(bare.body["error"]["message"], "Avval navbatchi PIN kodini tasdiqlang");

  // A wrong PIN is refused and grants no pass: the encashment right after it is still 403.
  const auto wrong =
      as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "0000"}});
  EXPECT_EQ(wrong.status, 403u);
  EXPECT_EQ(as("cashier", verb::post, "/api/v1/cashier/encash", kEncash).status, 403u);

  const auto pass =
      as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "7410"}});
  ASSERT_EQ(pass.status, 200u) << pass.body;
  EXPECT_EQ(pass.body["ok"], true);
  // The pass belongs to the cashier's session, not the receptionist's.
  EXPECT_EQ(as("receptionist", verb::post, "/api/v1/cashier/encash", kEncash).status, 403u);
  // A refused encashment (more than the drawer holds) leaves the pass unused.
  const auto too_much = as("cashier", verb::post, "/api/v1/cashier/encash",
                           {{"amount_uzs", 500001}, {"destination", "Bank"}});
  // Trace: opening 0 plus the 500000 paid in leaves 500000 in the drawer. Asking for 500001 is one
  // over, so the reply is 422 with a field error on amount_uzs instead of a PIN refusal.
  EXPECT_EQ(too_much.status, 422u) << too_much.body;
  EXPECT_TRUE(too_much.body["error"]["details"]["fieldErrors"].contains("amount_uzs"));

  // The same pass has survived the receptionist's 403 and the 422 refusal, so this request still
  // holds it and is booked.
  const auto done = as("cashier", verb::post, "/api/v1/cashier/encash", kEncash);
  ASSERT_EQ(done.status, 200u) << done.body;
  EXPECT_EQ(done.body["ok"], true);
  EXPECT_EQ(done.body["amount_uzs"], 200000);
  EXPECT_EQ(done.body["destination"], "Seyf");
  EXPECT_FALSE(done.body["transaction_id"].get<std::string>().empty());
  // Repeating the request with the pass that was just used is refused. One pass covers exactly one
  // booked encashment.
  EXPECT_EQ(as("cashier", verb::post, "/api/v1/cashier/encash", kEncash).status, 403u);

  const auto on_hand = figure("/api/v1/cashier/cash-on-hand");
  // 500000 paid in minus the 200000 moved to the safe leaves 300000.
  EXPECT_EQ(on_hand["cash_on_hand_uzs"], 300000);
  EXPECT_EQ(on_hand["encashed_to_safe_uzs"], 200000);
  // Entries are listed newest first: the encashment going out, then the cash payment before it.
  const auto entries = figure("/api/v1/cashier/cash-on-hand-entries");
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0]["ref_type"], "encashment");
  EXPECT_EQ(entries[0]["direction"], "out");
  EXPECT_EQ(entries[0]["amount_uzs"], 200000);
  EXPECT_EQ(entries[1]["ref_type"], "cash_payment");
  close_shift(shift);
}

TEST_F(CashierTest, SafeBalanceAfterEncashmentADepositItsEditAndItsRemoval) {
  // Counts every ledger row on the account "safe:reception" in the clinic's data directory. It
  // reads the files directly rather than going through the API.
  const auto count_safe_rows = [] {
    int n = 0;
    for (const auto& e : all_entries(clinic_->data_dir()))
      n += e.account == "safe:reception";
    return n;
  };
  // Baselines are needed because the first test already encashed into the same clinic's safe.
  // Every figure below is checked as a difference from these values, not as an absolute amount.
  const int rows_before = count_safe_rows();
  const auto base = figure("/api/v1/cashier/safe-balance");
  const std::int64_t base_in = base["encashed_total_uzs"];
  const std::int64_t base_balance = base["safe_balance_uzs"];
  const std::int64_t base_manual = base["manual_deposited_uzs"];
  const std::string shift = open_shift(0);
  pay_cash(200000);
  // A fresh pass is needed, because passes taken in earlier tests were either used up or belong to
  // shifts that are closed.
  ASSERT_EQ(as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "7410"}}).status,
            200u);
  ASSERT_EQ(as("cashier", verb::post, "/api/v1/cashier/encash", kEncash).status, 200u);
  // The shift is closed before the safe is checked, which shows that the safe figures outlast the
  // shift that fed them.
  close_shift(shift);
  const auto before = figure("/api/v1/cashier/safe-balance");
  EXPECT_EQ(before["encashed_total_uzs"], base_in + 200000) << before;
  EXPECT_EQ(before["safe_balance_uzs"], base_balance + 200000);

  const json deposit = {{"amount_uzs", 1000000}, {"reason", "Klinika egasidan"}};
  // Neither the cashier nor the receptionist may make a manual deposit. Only clinic_admin and
  // clinic_owner are shown succeeding with safe deposits below.
  EXPECT_EQ(as("cashier", verb::post, "/api/v1/cashier/safe-deposit", deposit).status, 403u);
  EXPECT_EQ(as("receptionist", verb::post, "/api/v1/cashier/safe-deposit", deposit).status, 403u);
  // Both faults come back in a single reply. Here a zero amount and a two-character reason each
  // get an entry in fieldErrors.
  const auto bad = as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                      {{"amount_uzs", 0}, {"reason", "ab"}});
  EXPECT_EQ(bad.status, 422u);
  EXPECT_TRUE(bad.body["error"]["details"]["fieldErrors"].contains("amount_uzs"));
  EXPECT_TRUE(bad.body["error"]["details"]["fieldErrors"].contains("reason"));

  const auto made = as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit", deposit);
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string id = made.body["id"];
  auto balance = figure("/api/v1/cashier/safe-balance");
  EXPECT_EQ(balance["manual_deposited_uzs"], base_manual + 1000000);
  // Trace: 200000 encashed in this test plus the 1000000 deposit gives 1200000 above the encashed
  // baseline.
  EXPECT_EQ(balance["total_in_uzs"], base_in + 1200000);
  EXPECT_EQ(balance["safe_balance_uzs"], base_balance + 1200000);
  // limit=2 returns the two newest safe entries. The manual deposit comes first and is the only
  // editable one; the encashment is not editable.
  auto entries = figure("/api/v1/cashier/safe-entries?limit=2");
  ASSERT_EQ(entries.size(), 2u) << entries;
  EXPECT_EQ(entries[0]["ref_type"], "manual_deposit");
  EXPECT_EQ(entries[0]["ref_id"], id);
  EXPECT_EQ(entries[0]["editable"], true);
  EXPECT_EQ(entries[1]["ref_type"], "encashment");
  EXPECT_EQ(entries[1]["editable"], false);

  EXPECT_EQ(
      as("cashier", verb::patch, "/api/v1/cashier/safe-deposit/" + id, {{"amount_uzs", 5}}).status,
      403u);
  // The owner edits the deposit down to 700000 and sends only the amount. The reason stored
  // earlier is kept, as the check below shows.
  const auto edited = as("clinic_owner", verb::patch, "/api/v1/cashier/safe-deposit/" + id,
                         {{"amount_uzs", 700000}});
  ASSERT_EQ(edited.status, 200u) << edited.body;
  balance = figure("/api/v1/cashier/safe-balance");
  EXPECT_EQ(balance["manual_deposited_uzs"], base_manual + 700000);
  // Trace: 200000 encashed plus the edited 700000 gives 900000 above the baseline.
  EXPECT_EQ(balance["safe_balance_uzs"], base_balance + 900000);
  entries = figure("/api/v1/cashier/safe-entries?limit=2");
  ASSERT_EQ(entries.size(), 2u) << entries;
  EXPECT_EQ(entries[1]["ref_type"], "encashment");
  // The edited entry keeps the same ref_id as the original deposit, so clients can follow it
  // through edits.
  EXPECT_EQ(entries[0]["ref_id"], id);
  EXPECT_EQ(entries[0]["amount_uzs"], 700000);
  EXPECT_EQ(entries[0]["reason"], "Klinika egasidan");

  // The cashier may not remove a deposit, but clinic_admin may. Together with the PATCH above,
  // this shows both administrator roles can change safe deposits.
  EXPECT_EQ(as("cashier", verb::delete_, "/api/v1/cashier/safe-deposit/" + id).status, 403u);
  ASSERT_EQ(as("clinic_admin", verb::delete_, "/api/v1/cashier/safe-deposit/" + id).status, 200u);
  balance = figure("/api/v1/cashier/safe-balance");
  EXPECT_EQ(balance["manual_deposited_uzs"], base_manual + 0);
  // With the deposit removed, only the 200000 encashment remains above the baseline. The removal
  // is not counted as money withdrawn from the safe.
  EXPECT_EQ(balance["safe_balance_uzs"], base_balance + 200000);
  EXPECT_EQ(balance["withdrawn_from_safe_uzs"], 0);
  EXPECT_EQ(figure("/api/v1/cashier/safe-entries?limit=1")[0]["ref_type"], "encashment");
  // Once removed, the deposit can be neither removed again nor edited: both attempts return 404.
  EXPECT_EQ(as("clinic_admin", verb::delete_, "/api/v1/cashier/safe-deposit/" + id).status, 404u);
  EXPECT_EQ(
      as("clinic_admin", verb::patch, "/api/v1/cashier/safe-deposit/" + id, {{"amount_uzs", 5}})
          .status,
      404u);

  // Kept for audit: the deposit, its reversal, the new posting and its reversal are all there.
  // The encashment, the deposit, its reversal, the edited one and its reversal.
  EXPECT_EQ(count_safe_rows(), rows_before + 5);
  // Every posting in the ledger files still balances after the edit and the removal.
  EXPECT_TRUE(unbalanced_postings(clinic_->data_dir()).empty());
}

TEST_F(CashierTest, MoneyInNeedsAnOpenShiftForCashAndRefusedBodiesChangeNothing) {
  // Taken before any request in this test, so the final comparison covers the non-cash payment as
  // well as every refused body.
  const auto before = figure("/api/v1/cashier/cash-on-hand");
  const auto no_shift =
      as("cashier", verb::post, "/api/v1/cashier/debt-payment",
         {{"patient_id", patient_}, {"amount_uzs", 1000}, {"payment_method", "cash"}});
  // Relies on every earlier test having closed the shifts it opened.
  EXPECT_EQ(no_shift.status, 409u) << no_shift.body;
  EXPECT_EQ(no_shift.body["error"]["code"], "NO_OPEN_SHIFT");
  // Taking a PIN pass also needs an open shift and gives the same 409.
  EXPECT_EQ(as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "7410"}}).status,
            409u);
  // Other methods need no drawer.
  EXPECT_EQ(as("cashier", verb::post, "/api/v1/cashier/debt-payment",
               {{"patient_id", patient_}, {"amount_uzs", 1000}, {"payment_method", "payme"}})
                .status,
            201u);

  // One refused request: the endpoint under /api/v1/cashier/, the body to send, and the field that
  // must be named in fieldErrors.
  struct Case {
    std::string path;
    json body;
    std::string field;
  };
  // Each body breaks exactly one rule. The faults are a missing, unknown or non-string patient; a
  // zero, fractional, string or negative amount; a method or destination outside the allowed set;
  // a short reason; and a balance correction without a patient. The encash cases get 422 although
  // no PIN pass was taken.
  const std::vector<Case> cases = {
      {"debt-payment", {{"amount_uzs", 1000}, {"payment_method", "cash"}}, "patient_id"},
      {"debt-payment",
       {{"patient_id", patient_}, {"amount_uzs", 0}, {"payment_method", "cash"}},
       "amount_uzs"},
      {"debt-payment",
       {{"patient_id", patient_}, {"amount_uzs", 10.5}, {"payment_method", "cash"}},
       "amount_uzs"},
      {"debt-payment",
       {{"patient_id", patient_}, {"amount_uzs", "1000"}, {"payment_method", "cash"}},
       "amount_uzs"},
      {"debt-payment",
       {{"patient_id", patient_}, {"amount_uzs", 1000}, {"payment_method", "debt"}},
       "payment_method"},
      {"debt-payment",
       {{"patient_id", "no-such-patient"}, {"amount_uzs", 1000}, {"payment_method", "card"}},
       "patient_id"},
      {"encash", {{"amount_uzs", 1000}, {"destination", "Cho'ntak"}}, "destination"},
      {"encash", {{"amount_uzs", -5}, {"destination", "Bank"}}, "amount_uzs"},
      {"adjustment",
       {{"type", "cash_correction"},
        {"amount_uzs", 5000},
        {"payment_method", "card"},
        {"reason", "qisqa"}},
       "reason"},
      {"adjustment",
       {{"type", "patient_balance_correction"},
        {"amount_uzs", 5000},
        {"payment_method", "cash"},
        {"reason", "Bemor balansini to'g'rilash"}},
       "patient_id"},
      {"adjustment",
       {{"type", "cash_correction"},
        {"amount_uzs", 0},
        {"payment_method", "card"},
        {"reason", "Bemor balansini to'g'rilash"}},
       "amount_uzs"},
  };
  for (const auto& c : cases) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/cashier/" + c.path, c.body);
    EXPECT_EQ(r.status, 422u) << c.path << c.body << r.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.field)) << c.body << r.body;
  }
  // The drawer is unchanged. Neither the refused bodies nor the non-cash payment booked above
  // moved cash on hand.
  EXPECT_EQ(figure("/api/v1/cashier/cash-on-hand"), before);

  // Corrections are for administrators only.
  const json correction = {{"type", "cash_correction"},
                           {"amount_uzs", -5000},
                           {"payment_method", "click"},
                           {"reason", "Click sifatida yozilgan, aslida Payme"}};
  // Adjustments are refused to the cashier. A cash correction may be negative, and the amount is
  // echoed with its sign.
  EXPECT_EQ(as("cashier", verb::post, "/api/v1/cashier/adjustment", correction).status, 403u);
  const auto corrected = as("clinic_owner", verb::post, "/api/v1/cashier/adjustment", correction);
  ASSERT_EQ(corrected.status, 201u) << corrected.body;
  EXPECT_EQ(corrected.body["amount_uzs"], -5000);
  EXPECT_EQ(corrected.body["type"], "cash_correction");
  // The same balance correction that is refused below without a patient is accepted once patient_
  // is named.
  const auto balance_fix = as("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
                              {{"type", "patient_balance_correction"},
                               {"amount_uzs", 3000},
                               {"payment_method", "cash"},
                               {"patient_id", patient_},
                               {"reason", "Bemor depozitini to'g'rilash"}});
  EXPECT_EQ(balance_fix.status, 201u) << balance_fix.body;
}

TEST_F(CashierTest, APatientBalanceCorrectionNamesAPatientOfTheClinic) {
  // Founds a second clinic and creates a patient in it using that clinic's own credential, through
  // call() rather than as(). The id belongs to a real patient, just not one of the demo clinic's.
  const std::string beta_patient = [] {
    const std::string beta = clinic_->found_clinic("owner@gamma-money.uz", "gamma-money");
    const auto r =
        call(port(), verb::post, "/api/v1/patients", {{"full_name", "Begona Bemor"}}, beta);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }();
  // Baseline number of ledger entries, so the test can prove that no refused case wrote anything.
  const auto entries_before = all_entries(clinic_->data_dir()).size();
  struct Case {
    std::string name;
    json patient_id;  // absent when the JSON is discarded
    std::string message;
  };
  // The message expected whenever the id is missing or blank.
  const std::string pick = "Bemor balansi tuzatishi uchun bemor tanlanishi kerak";
  // A discarded JSON value stands for "leave the key out", since null is itself one of the cases.
  // The number case has no message, so only the presence of a patient_id error is checked for it.
  const std::vector<Case> cases = {
      {"absent", json::value_t::discarded, pick},
      {"null", nullptr, pick},
      {"empty", "", pick},
      {"blanks", "   \t ", pick},
      {"a number", 42, ""},
      {"an unknown id", "00000000-0000-4000-8000-000000000000", "Bemor topilmadi"},
      {"another clinic's patient", beta_patient, "Bemor topilmadi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json body = {{"type", "patient_balance_correction"},
                 {"amount_uzs", 5000},
                 {"payment_method", "cash"},
                 {"reason", "Bemor depozitini to'g'rilash"}};
    // Only the absent case skips setting the key; every other case sends its value as patient_id.
    if (!c.patient_id.is_discarded())
      body["patient_id"] = c.patient_id;
    const auto r = as("clinic_admin", verb::post, "/api/v1/cashier/adjustment", body);
    ASSERT_EQ(r.status, 422u) << r.body;
    const auto& errors = r.body["error"]["details"]["fieldErrors"];
    ASSERT_TRUE(errors.contains("patient_id")) << r.body;
    // An empty message means the wording is not checked, only that patient_id was named.
    if (!c.message.empty()) {
      EXPECT_EQ(errors["patient_id"][0], c.message) << r.body;
    }
  }
  // No ledger entry was written by any of the seven refused requests.
  EXPECT_EQ(all_entries(clinic_->data_dir()).size(), entries_before);
  // The server lives on and books a correction that names the patient.
  EXPECT_EQ(as("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
               {{"type", "patient_balance_correction"},
                {"amount_uzs", 5000},
                {"payment_method", "cash"},
                {"patient_id", patient_},
                {"reason", "Bemor depozitini to'g'rilash"}})
                .status,
            201u);
}

TEST_F(CashierTest, TheInpatientRegisterEncashesWithAPassForItsOwnShift) {
  const std::string inpatient = "register=inpatient";
  // Opens a second shift on the inpatient register. It runs alongside any reception shift, and
  // each is looked up by its own register query.
  const auto opened = as("cashier", verb::post, "/api/v1/shifts/open",
                         {{"operator_id", duty_},
                          {"pin", "7410"},
                          {"opening_cash_uzs", 0},
                          {"register", "inpatient"}});
  ASSERT_EQ(opened.status, 201u) << opened.body;
  const std::string shift = opened.body["id"];
  EXPECT_EQ(figure("/api/v1/shifts/active?" + inpatient)["id"], shift);
  const auto paid = as("cashier", verb::post, "/api/v1/cashier/debt-payment",
                       {{"patient_id", patient_},
                        {"amount_uzs", 90000},
                        {"payment_method", "cash"},
                        {"register", "inpatient"}});
  ASSERT_EQ(paid.status, 201u) << paid.body;
  const json encash = {{"amount_uzs", 60000}, {"destination", "Seyf"}, {"register", "inpatient"}};

  // A pass for the reception shift does not serve the inpatient register.
  const bool reception_was_open = !figure("/api/v1/shifts/active").is_null();
  const std::string reception = reception_was_open ? "" : open_shift(0);
  // Without a register field the pass is taken for the reception shift.
  ASSERT_EQ(as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "7410"}}).status,
            200u);
  // The reception pass does not cover an encashment on the inpatient register, so the reply is
  // PIN_REQUIRED.
  const auto refused = as("cashier", verb::post, "/api/v1/cashier/encash", encash);
  EXPECT_EQ(refused.status, 403u) << refused.body;
  EXPECT_EQ(refused.body["error"]["code"], "PIN_REQUIRED");
  if (!reception.empty())
    close_shift(reception);

  const auto pass = as("cashier", verb::post, "/api/v1/shifts/active/verify-pin",
                       {{"pin", "7410"}, {"register", "inpatient"}});
  ASSERT_EQ(pass.status, 200u) << pass.body;
  const auto done = as("cashier", verb::post, "/api/v1/cashier/encash", encash);
  ASSERT_EQ(done.status, 200u) << done.body;
  // Trace: 90000 paid in minus 60000 moved to the safe leaves 30000 in the drawer. The inpatient
  // safe reads exactly 60000, so its figures are kept apart from the reception safe filled by
  // earlier tests.
  EXPECT_EQ(figure("/api/v1/cashier/safe-balance?" + inpatient)["safe_balance_uzs"], 60000);
  EXPECT_EQ(figure("/api/v1/cashier/cash-on-hand?" + inpatient)["cash_on_hand_uzs"], 30000);
  const auto expected = figure("/api/v1/shifts/" + shift + "/expected-cash");
  // The shift's expected cash is opening 0 plus 90000 minus the 60000 encashed, reported
  // separately as encashed_uzs.
  EXPECT_EQ(expected["expected_cash_uzs"], 30000) << expected;
  EXPECT_EQ(expected["encashed_uzs"], 60000) << expected;
  close_shift(shift);
  // Once closed, the inpatient register has no active shift, and the query returns null.
  EXPECT_TRUE(figure("/api/v1/shifts/active?" + inpatient).is_null());
}

}  // namespace
}  // namespace tulpor::testing::clinic
