// Cash shifts against the real binary: opening with a duty operator's PIN (wrong PINs counted,
// the sixth attempt locked), one open shift per register, expected cash from the ledger after
// cash payments and an encashment, closing against counted cash with the difference explained,
// and the shift lists.
#include <gtest/gtest.h>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Adds nothing to DemoClinicTest; it only gives these tests their own fixture name.
class ShiftsTest : public DemoClinicTest {
 protected:
};

TEST_F(ShiftsTest, WrongPinsAreCountedTheSixthIsLockedAndOneShiftIsOpenAtATime) {
  // Two operators: one to be locked by wrong PINs, one to open the shift. PINs of four and six
  // digits are both accepted.
  const std::string locked = make_operator(*clinic_, "Dilnoza Karimova", "4821");
  const std::string duty = make_operator(*clinic_, "Aziz Toshpulatov", "135790");
  const json wrong = {{"operator_id", locked}, {"pin", "0000"}, {"register", "inpatient"}};
  for (int attempt = 1; attempt <= 5; ++attempt) {
    const auto r = as("cashier", verb::post, "/api/v1/shifts/open", wrong);
    EXPECT_EQ(r.status, 403u) << attempt << r.body;
    EXPECT_EQ(r.body["error"]["code"], "PIN_INVALID");
    // The count goes down with each failure: attempt 1 leaves 4, attempt 5 leaves 0.
    EXPECT_EQ(r.body["error"]["details"]["attempts_left"], 5 - attempt);
  }
  // Locked now: even the right PIN is refused.
  const auto sixth = as("cashier", verb::post, "/api/v1/shifts/open",
                        {{"operator_id", locked}, {"pin", "4821"}, {"register", "inpatient"}});
  // The sixth attempt gives 423 with PIN_LOCKED even with the correct PIN, and no shift is opened.
  EXPECT_EQ(sixth.status, 423u) << sixth.body;
  EXPECT_EQ(sixth.body["error"]["code"], "PIN_LOCKED");
  // With no shift open, the active endpoint answers JSON null rather than an error.
  EXPECT_TRUE(as("cashier", verb::get, "/api/v1/shifts/active?register=inpatient").body.is_null());

  // Opened on the inpatient register with opening cash and an opened_via source.
  const auto opened = as("cashier", verb::post, "/api/v1/shifts/open",
                         {{"operator_id", duty},
                          {"pin", "135790"},
                          {"opening_cash_uzs", 100000},
                          {"opened_via", "pos"},
                          {"register", "inpatient"}});
  ASSERT_EQ(opened.status, 201u) << opened.body;
  const auto active = as("receptionist", verb::get, "/api/v1/shifts/active?register=inpatient");
  EXPECT_EQ(active.body["id"], opened.body["id"]);
  EXPECT_EQ(active.body["operator"]["full_name"], "Aziz Toshpulatov");
  EXPECT_EQ(active.body["opening_cash_uzs"], 100000);
  // Asked without a register, the lookup does not see the inpatient shift, so shifts are kept per
  // register.
  EXPECT_TRUE(as("cashier", verb::get, "/api/v1/shifts/active").body.is_null());

  // The register is given in the query string here, and it still conflicts with the open inpatient
  // shift. The message names the operator holding it.
  const auto second = as("receptionist", verb::post, "/api/v1/shifts/open?register=inpatient",
                         {{"operator_id", duty}, {"pin", "135790"}});
  EXPECT_EQ(second.status, 409u) << second.body;
  EXPECT_EQ(second.body["error"]["code"], "SHIFT_ALREADY_OPEN");
  EXPECT_NE(second.body["error"]["message"].get<std::string>().find("Aziz Toshpulatov"),
            std::string::npos);

  // With no payments, the count equals the opening cash and the difference is 0. Closing again
  // answers 409.
  const std::string id = opened.body["id"];
  const auto closed =
      as("cashier", verb::patch, "/api/v1/shifts/" + id + "/close", {{"actual_cash_uzs", 100000}});
  ASSERT_EQ(closed.status, 200u) << closed.body;
  EXPECT_EQ(closed.body["status"], "closed");
  EXPECT_EQ(closed.body["cash_diff_uzs"], 0);
  EXPECT_EQ(
      as("cashier", verb::patch, "/api/v1/shifts/" + id + "/close", {{"actual_cash_uzs", 100000}})
          .status,
      409u);
}

TEST_F(ShiftsTest, RefusedBodiesNameTheirFieldAndOpenNothing) {
  const std::string duty = make_operator(*clinic_, "Malika Yusupova", "2468");
  struct Case {
    json body;
    std::string field;
  };
  // Each case differs from a valid body in one field: a missing operator_id or PIN, a PIN with
  // letters or only three digits, negative, fractional, string or 2^64-1 opening cash, and an
  // unknown register.
  const std::vector<Case> cases = {
      {json::object(), "operator_id"},
      {{{"operator_id", duty}}, "pin"},
      {{{"operator_id", duty}, {"pin", "12ab"}}, "pin"},
      {{{"operator_id", duty}, {"pin", "123"}}, "pin"},
      {{{"operator_id", duty}, {"pin", "2468"}, {"opening_cash_uzs", -1}}, "opening_cash_uzs"},
      {{{"operator_id", duty}, {"pin", "2468"}, {"opening_cash_uzs", 1.5}}, "opening_cash_uzs"},
      {{{"operator_id", duty}, {"pin", "2468"}, {"opening_cash_uzs", "100"}}, "opening_cash_uzs"},
      {{{"operator_id", duty}, {"pin", "2468"}, {"opening_cash_uzs", 18446744073709551615u}},
       "opening_cash_uzs"},
      {{{"operator_id", duty}, {"pin", "2468"}, {"register", "bar"}}, "register"},
  };
  for (const auto& c : cases) {
    const auto r = as("cashier", verb::post, "/api/v1/shifts/open", c.body);
    EXPECT_EQ(r.status, 422u) << c.body << r.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.field)) << c.body << r.body;
  }
  // No refused body left a shift open.
  EXPECT_TRUE(as("cashier", verb::get, "/api/v1/shifts/active").body.is_null());
  // Opening needs cashier.accept_payment; a doctor has no cashier rights at all.
  EXPECT_EQ(
      as("doctor", verb::post, "/api/v1/shifts/open", {{"operator_id", duty}, {"pin", "2468"}})
          .status,
      403u);
  // The doctor cannot even read the active shift.
  EXPECT_EQ(as("doctor", verb::get, "/api/v1/shifts/active").status, 403u);
}

TEST_F(ShiftsTest, ExpectedCashFollowsCashPaymentsAndEncashmentAndCloseNeedsANoteForADifference) {
  const std::string duty = make_operator(*clinic_, "Sardor Rahimov", "9753");
  const std::string patient = make_patient(*clinic_, "Olim Nazarov");
  // Opened by a receptionist without a register; cash payments below are counted into this shift.
  const auto opened = as("receptionist", verb::post, "/api/v1/shifts/open",
                         {{"operator_id", duty}, {"pin", "9753"}, {"opening_cash_uzs", 50000}});
  ASSERT_EQ(opened.status, 201u) << opened.body;
  const std::string id = opened.body["id"];
  // Two cash payments (120 000 and 30 000) and one card payment (70 000) against the patient's
  // debt.
  for (const auto& [amount, method] : std::vector<std::pair<int, std::string>>{
           {120000, "cash"}, {30000, "cash"}, {70000, "card"}}) {
    const auto paid =
        as("cashier", verb::post, "/api/v1/cashier/debt-payment",
           {{"patient_id", patient}, {"amount_uzs", amount}, {"payment_method", method}});
    ASSERT_EQ(paid.status, 201u) << paid.body;
  }
  // Only cash counts toward expected cash: 50 000 opening plus 150 000 cash gives 200 000. The
  // card's 70 000 is reported apart.
  auto expected = as("cashier", verb::get, "/api/v1/shifts/" + id + "/expected-cash");
  ASSERT_EQ(expected.status, 200u) << expected.body;
  EXPECT_EQ(expected.body["opening_cash_uzs"], 50000);
  EXPECT_EQ(expected.body["cash_in_uzs"], 150000);
  EXPECT_EQ(expected.body["card_in_uzs"], 70000);
  EXPECT_EQ(expected.body["expected_cash_uzs"], 200000);

  // The day's figures include all methods: 150 000 cash plus 70 000 card gives 220 000, with one
  // open shift.
  const auto kpis = as("receptionist", verb::get, "/api/v1/cashier/kpis");
  EXPECT_EQ(kpis.body["today"], 220000) << kpis.body;
  EXPECT_EQ(kpis.body["today_total"], 220000);
  EXPECT_EQ(kpis.body["by_payment_method_today"], json({{"card", 70000}, {"cash", 150000}}));
  EXPECT_EQ(kpis.body["open_shifts"], 1);
  EXPECT_EQ(kpis.body["month_payroll"], 0);

  // The duty operator's PIN is verified against the active shift before the encashment.
  ASSERT_EQ(as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "9753"}}).status,
            200u);
  // 80 000 taken to the bank lowers expected cash from 200 000 to 120 000.
  const auto encashed =
      as("cashier", verb::post, "/api/v1/cashier/encash",
         {{"amount_uzs", 80000}, {"destination", "Bank"}, {"notes", "Inkassator №7"}});
  ASSERT_EQ(encashed.status, 200u) << encashed.body;
  EXPECT_EQ(encashed.body["destination"], "Bank");
  EXPECT_EQ(
      as("cashier", verb::get, "/api/v1/shifts/" + id + "/expected-cash").body["expected_cash_uzs"],
      120000);

  const std::string close = "/api/v1/shifts/" + id + "/close";
  // Counting 110 000 against 120 000 leaves a difference. With no note, or a note of only spaces,
  // the close is refused on closing_notes.
  for (const json& body : {json{{"actual_cash_uzs", 110000}},
                           json{{"actual_cash_uzs", 110000}, {"closing_notes", "   "}}}) {
    const auto refused = as("cashier", verb::patch, close, body);
    EXPECT_EQ(refused.status, 422u) << refused.body;
    EXPECT_TRUE(refused.body["error"]["details"]["fieldErrors"].contains("closing_notes"));
  }
  // A negative amount, a JSON float (1e3 is stored as a double even though its value is whole) and
  // a missing amount are each refused on actual_cash_uzs.
  for (const json& body :
       {json{{"actual_cash_uzs", -1}}, json{{"actual_cash_uzs", 1e3}}, json::object()}) {
    const auto refused = as("cashier", verb::patch, close, body);
    EXPECT_EQ(refused.status, 422u) << body;
    EXPECT_TRUE(refused.body["error"]["details"]["fieldErrors"].contains("actual_cash_uzs"));
  }
  // The refused closes left the shift open.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shifts/active").body["id"], id);

  // The note is trimmed, and the difference is counted minus expected: 110 000 − 120 000 = −10
  // 000.
  const auto closed = as("cashier", verb::patch, close,
                         {{"actual_cash_uzs", 110000}, {"closing_notes", " 10 000 yetishmadi "}});
  ASSERT_EQ(closed.status, 200u) << closed.body;
  EXPECT_EQ(closed.body["expected_cash_uzs"], 120000);
  EXPECT_EQ(closed.body["actual_cash_uzs"], 110000);
  EXPECT_EQ(closed.body["cash_diff_uzs"], -10000);
  EXPECT_EQ(closed.body["closing_notes"], "10 000 yetishmadi");
  EXPECT_TRUE(as("cashier", verb::get, "/api/v1/shifts/active").body.is_null());

  // The drawer holds what was counted: the 50 000 found at opening (booked as an opening
  // difference: the books said 0), 150 000 in, 80 000 out, 10 000 short at closing.
  const auto on_hand = as("cashier", verb::get, "/api/v1/cashier/cash-on-hand");
  // 150 000 − 80 000 + (50 000 − 10 000) = 110 000.
  EXPECT_EQ(on_hand.body["cash_on_hand_uzs"], 110000) << on_hand.body;
  EXPECT_EQ(on_hand.body["cash_in_uzs"], 150000);
  EXPECT_EQ(on_hand.body["cash_out_uzs"], 80000);
  EXPECT_EQ(on_hand.body["adjustments_uzs"], 50000 - 10000);

  // With limit=1 a single closed shift comes back: this one, with the operator's name and its
  // difference.
  const auto recent = as("clinic_owner", verb::get, "/api/v1/shifts/recent-closed?limit=1");
  ASSERT_EQ(recent.body.size(), 1u);
  EXPECT_EQ(recent.body[0]["id"], id);
  EXPECT_EQ(recent.body[0]["operator_name"], "Sardor Rahimov");
  EXPECT_EQ(recent.body[0]["diff_uzs"], -10000);

  // from and to are both the opening instant, and the shift is still listed, so a shift opened
  // exactly at a bound is included.
  const std::string opened_at = closed.body["opened_at"];
  const auto listed =
      as("cashier", verb::get, "/api/v1/shifts?from=" + opened_at + "&to=" + opened_at);
  ASSERT_EQ(listed.status, 200u) << listed.body;
  ASSERT_EQ(listed.body.size(), 1u) << listed.body;
  EXPECT_EQ(listed.body[0]["closing_notes"], "10 000 yetishmadi");
  EXPECT_EQ(listed.body[0]["operator"]["full_name"], "Sardor Rahimov");
  // A from value that is not a date is refused with 422.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shifts?from=yesterday").status, 422u);
  // Expected cash of a closed shift is the figure fixed at closing.
  EXPECT_EQ(
      as("cashier", verb::get, "/api/v1/shifts/" + id + "/expected-cash").body["expected_cash_uzs"],
      120000);
}

}  // namespace
}  // namespace tulpor::testing::clinic
