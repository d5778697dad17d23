// The journal against the real binary: payment corrections guarded by the clinic's journal PIN
// (nothing changes without it; an edit recomputes the amount, the debt and the ledger legs; a
// deletion leaves the feed and every figure and comes back from the recycle bin), the patient
// timeline, appointment requests, the chat-bot login and the audit log.
#include <gtest/gtest.h>

#include <algorithm>

#include "http_client.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Drives the running server over HTTP as different clinic roles, then checks both the responses
// and the rows stored behind them. JournalTest builds on DemoClinicTest. Its SetUpTestSuite adds
// two priced catalogue services and opens one cash shift for the whole suite, and its static
// helpers share that clinic, the services_ list and the clinic's store. Each case makes its own
// patient so that per-patient figures stay apart. The PIN, the ledger and the feed are shared,
// though, so a case that changes the PIN must put it back. checkout posts a sale, and booked,
// transaction_row, feed, cashier_rows and in_feed read its effects back, either through SQL on the
// store or through the API.
constexpr const char* kPin = "0000";  // every clinic's initial journal PIN

// Suite fixture whose state is all static: one shift and one pair of services serve every case,
// and every case assumes the journal PIN is still the initial one.
class JournalTest : public DemoClinicTest {
 protected:
  // Runs once before the first case. An ASSERT here returns only from this function, so after a
  // failure services_ may hold fewer than two ids.
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    // The same PIN is sent again when the shift is opened below.
    const std::string duty = make_operator(*clinic_, "Dilnoza Karimova", "2468");
    // Index 0 is the 50 000 service and index 1 the 40 000 one. checkout hard-codes these prices
    // by index, so the two lists must stay in step.
    for (const auto& [name, price] : {std::pair{"EKG", 50000}, std::pair{"UZI", 40000}}) {
      const auto s = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                        {{"name_i18n", {{"uz-Latn", name}}}, {"price_uzs", price}});
      ASSERT_EQ(s.status, 201u) << s.body;
      // Kept in creation order, which is the order the service indexes in checkout refer to.
      services_.push_back(s.body["id"]);
    }
    // Opened with zero opening cash, so the reception drawer balance moves only by what the cases
    // sell.
    const auto shift = as("cashier", verb::post, "/api/v1/shifts/open",
                          {{"operator_id", duty}, {"pin", "2468"}, {"opening_cash_uzs", 0}});
    ASSERT_EQ(shift.status, 201u) << shift.body;
  }

  // A checkout of `lines` (service index, quantity) for `patient`, `paid` of it in cash.
  static json checkout(const std::string& patient, const std::vector<std::pair<int, int>>& lines,
                       std::int64_t paid) {
    json items = json::array();
    std::int64_t total = 0;
    // Each pair is (service index, quantity). Any index other than 0 is priced as service 1, so
    // only indexes 0 and 1 make sense.
    for (const auto& [i, qty] : lines) {
      const std::int64_t price = i == 0 ? 50000 : 40000;
      items.push_back({{"service_id", services_[static_cast<std::size_t>(i)]},
                       {"quantity", qty},
                       {"unit_price_uzs", price},
                       {"discount_uzs", 0}});
      // The total is worked out here rather than read from the server. For example, {{0, 2}} gives
      // 2 × 50 000 = 100 000, and with 70 000 paid the request carries 30 000 as debt_uzs.
      total += price * qty;
    }
    // A sale with nothing paid is sent with method debt. Any partial payment is still sent as
    // cash, with the remainder in debt_uzs.
    const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout",
                      {{"patient", {{"id", patient}}},
                       {"items", items},
                       {"payment_method", paid > 0 ? "cash" : "debt"},
                       {"paid_amount_uzs", paid},
                       {"debt_uzs", total - paid}});
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value. A failed sale still returns its error body.
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body;
  }

  // Sum of `account`'s entries booked by postings that reference transaction `id`.
  static std::int64_t booked(const std::string& id, const std::string& account) {
    // Reads the store directly rather than going through the API.
    auto c = open_store(clinic_->data_dir());
    // Nothing filters out replaced postings, so after an edit the sum is the net over every
    // posting ever made for the transaction. COALESCE makes a transaction with no entries on the
    // account read 0.
    auto s = c.prepare(
        "SELECT COALESCE(sum(e.amount_uzs), 0) FROM ledger_entries e JOIN ledger_postings p ON "
        "p.id = e.posting_id WHERE p.ref_type = 'transaction' AND p.ref_id = ?1 AND e.account = "
        "?2");
    s.bind(1, id).bind(2, account);
    s.step();
    return s.column_int(0);
  }
  // Flattens one transactions row into "total|paid|debt|status|posting_id|line count" so that a
  // test can compare it whole, before and after. A null posting_id becomes an empty field, and an
  // unknown id returns an empty string.
  static std::string transaction_row(const std::string& id) {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare(
        "SELECT total_uzs || '|' || paid_uzs || '|' || debt_uzs || '|' || status || '|' || "
        "COALESCE(posting_id, '') || '|' || (SELECT count(*) FROM transaction_items i WHERE "
        "i.transaction_id = t.id) FROM transactions t WHERE id = ?1");
    s.bind(1, id);
    return s.step() ? s.column_text(0) : "";
  }
  // Defaults to include_void=true, so callers see replaced and voided rows too. A non-200 answer
  // is only recorded, and its error body is returned.
  static json feed(const std::string& query = "include_void=true") {
    const auto r = as("clinic_owner", verb::get, "/api/v1/journal/feed?" + query);
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
  // The amounts of the cashier's payment rows (today, reception) naming transaction `id`.
  static std::vector<std::int64_t> cashier_rows(const std::string& id) {
    // limit=1000 is taken to reach every row the suite makes. Rows are matched on the transaction
    // id, so a payment listed twice would show up as two amounts.
    const auto r = as("clinic_owner", verb::get, "/api/v1/cashier/transactions?limit=1000");
    EXPECT_EQ(r.status, 200u) << r.body;
    std::vector<std::int64_t> amounts;
    for (const auto& row : r.body)
      if (row["id"] == id)
        amounts.push_back(row["amount_uzs"].get<std::int64_t>());
    return amounts;
  }
  // Uses the void-inclusive feed, so a voided row still counts as present. Only a row gone from
  // the feed altogether makes this false.
  static bool in_feed(const std::string& ref) {
    for (const auto& row : feed())
      if (row["ref_id"] == ref)
        return true;
    return false;
  }

  // Catalogue ids filled in by SetUpTestSuite and read by checkout and several cases. Declaring it
  // inline means the static member needs no separate definition.
  static inline std::vector<std::string> services_;
};

TEST_F(JournalTest, AnEditWithoutTheJournalPinOrWithAWrongOneChangesNothing) {
  // A fresh patient per case keeps this sale's rows apart from those of the other cases.
  const std::string patient = make_patient(*clinic_, "Pinsiz Bemor");
  const json sale = checkout(patient, {{0, 1}}, 50000);
  const std::string id = sale["transaction_id"];
  // Snapshots of the transaction row and of the whole ledger, compared after the refused calls to
  // show that nothing was written.
  const auto row_before = transaction_row(id);
  const auto entries_before = all_entries(clinic_->data_dir());
  // An edit that would change both the service and the amount, so any write that slipped through
  // would show up in the snapshots.
  const json edit = {
      {"items", {{{"service_id", services_[1]}, {"quantity", 2}, {"unit_price_uzs", 40000}}}}};

  struct Case {
    const char* name;
    json body;
    unsigned status;
  };
  json with_wrong = edit;
  with_wrong["pin"] = "9999";
  json with_letters = edit;
  with_letters["pin"] = "12ab";
  // A missing PIN and a PIN that is not digits are refused as invalid input (422), while a
  // well-formed but wrong PIN is forbidden (403). Each case tries both the edit and the delete.
  for (const auto& c : {Case{"no PIN", edit, 422}, Case{"a wrong PIN", with_wrong, 403},
                        Case{"a PIN that is not digits", with_letters, 422}}) {
    const auto r = as("clinic_owner", verb::patch, "/api/v1/transactions/" + id + "/items", c.body);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    // value("pin", "") sends an empty PIN in the no-PIN case, and the delete must refuse that with
    // the same 422.
    const auto del = as("clinic_owner", verb::delete_, "/api/v1/transactions/" + id,
                        json{{"reason", "dublikat"}, {"pin", c.body.value("pin", "")}});
    EXPECT_EQ(del.status, c.status) << c.name << ": " << del.body;
  }
  EXPECT_EQ(transaction_row(id), row_before);
  // all_entries covers the whole ledger, so this would also catch a stray posting under some other
  // reference.
  EXPECT_EQ(all_entries(clinic_->data_dir()), entries_before);
}

TEST_F(JournalTest, AnEditRecomputesTheAmountTheDebtAndTheLedgerLegsAndKeepsLinesWithoutAService) {
  const std::string patient = make_patient(*clinic_, "Tahrir Bemor");
  // Patient debt lives on an account named per patient.
  const std::string debt_account = "patient_debt:" + patient;
  // 2 × EKG = 100 000, 70 000 paid in cash, 30 000 owed.
  const json sale = checkout(patient, {{0, 2}}, 70000);
  const std::string id = sale["transaction_id"];
  // A line the desk sold without a catalogue service (an older or imported line): 20 000.
  execute(clinic_->data_dir(),
          "INSERT INTO transaction_items (transaction_id, clinic_id, position, service_id, "
          "service_name_snapshot, quantity, unit_price_uzs, discount_uzs, final_amount_uzs) "
          "SELECT id, clinic_id, 9, NULL, 'Qo''lda kiritilgan', 1, 20000, 0, 20000 FROM "
          "transactions WHERE id = '" +
              id + "'");

  // 3 × UZI at 40 000 less 10 000 = 110 000, plus the kept 20 000 line: 130 000. The 70 000
  // paid stays paid; 60 000 is owed.
  const auto r = as("clinic_owner", verb::patch, "/api/v1/transactions/" + id + "/items",
                    {{"pin", kPin},
                     {"notes", "Xizmat almashtirildi"},
                     {"items",
                      {{{"service_id", services_[1]},
                        {"quantity", 3},
                        {"unit_price_uzs", 40000},
                        {"discount_uzs", 10000}}}}});
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.body["old_amount_uzs"], 100000);
  EXPECT_EQ(r.body["new_amount_uzs"], 130000);
  EXPECT_EQ(r.body["paid_uzs"], 70000);
  EXPECT_EQ(r.body["debt_uzs"], 60000);
  // diff is new minus old: 130 000 − 100 000 = 30 000. All of it lands on the debt because paid
  // stays at 70 000, so the debt goes from 30 000 to 60 000.
  EXPECT_EQ(r.body["diff_uzs"], 30000);
  // Two lines: the one edited line replaces the EKG line, and the inserted line without a service
  // survives.
  EXPECT_EQ(r.body["items_count"], 2);

  // The transaction's postings together now say what the edited payment says.
  EXPECT_EQ(booked(id, "revenue"), -130000);
  EXPECT_EQ(booked(id, "drawer:reception"), 70000);
  EXPECT_EQ(booked(id, debt_account), 60000);
  // The patient's whole debt balance equals this one sale's debt because the patient was made for
  // this case.
  EXPECT_EQ(balances(clinic_->data_dir())[debt_account], 60000);
  const std::string row = transaction_row(id);
  // Cuts the row at the fourth '|', leaving total, paid, debt and status. A sale with 60 000 still
  // owed reads partial.
  EXPECT_EQ(row.substr(0, row.find('|', row.find('|', row.find('|', row.find('|') + 1) + 1) + 1)),
            "130000|70000|60000|partial");
  EXPECT_EQ(row.substr(row.rfind('|') + 1), "2") << "the line without a service id is kept";
  // No posting may have entries that fail to sum to zero, after either edit.
  EXPECT_TRUE(unbalanced_postings(clinic_->data_dir()).empty());

  // Down to 1 × EKG = 50 000 plus the kept line: 70 000, which the 70 000 paid covers.
  const auto down =
      as("clinic_owner", verb::patch, "/api/v1/transactions/" + id + "/items",
         {{"pin", kPin},
          {"items", {{{"service_id", services_[0]}, {"quantity", 1}, {"unit_price_uzs", 50000}}}}});
  ASSERT_EQ(down.status, 200u) << down.body;
  EXPECT_EQ(down.body["debt_uzs"], 0);
  EXPECT_EQ(booked(id, "revenue"), -70000);
  EXPECT_EQ(booked(id, "drawer:reception"), 70000);
  EXPECT_EQ(booked(id, debt_account), 0);

  // The cashier lists the payment once, as it stands now, and its detail says the same.
  EXPECT_EQ(cashier_rows(id), std::vector<std::int64_t>{70000});
  const auto detail = as("clinic_owner", verb::get, "/api/v1/transactions/" + id);
  ASSERT_EQ(detail.status, 200u) << detail.body;
  EXPECT_EQ(detail.body["total_uzs"], 70000);
  EXPECT_EQ(detail.body["debt_uzs"], 0);

  // The feed shows the live posting once and the replaced ones as void.
  int live = 0, void_rows = 0;
  for (const auto& e : feed())
    if (e["ref_id"] == id)
      (e["is_void"].get<bool>() ? void_rows : live) += 1;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(void_rows, 4);
  // With voids left out, every remaining row for this id must carry the current amount. The live
  // count above is what ensures at least one such row exists.
  for (const auto& e : feed("include_void=false")) {
    if (e["ref_id"] == id) {
      EXPECT_EQ(e["amount_uzs"], 70000);
    }
  }

  // The audit log keeps who edited it, with the payment before and after.
  const auto log = as("clinic_owner", verb::get,
                      "/api/v1/audit/activity?action=transaction.edited&resource_id=" + id);
  ASSERT_EQ(log.status, 200u) << log.body;
  ASSERT_EQ(log.body.size(), 2u);
  EXPECT_EQ(log.body[1]["metadata"]["before"]["total_uzs"], 100000);
  EXPECT_EQ(log.body[1]["metadata"]["after"]["total_uzs"], 130000);
  EXPECT_EQ(log.body[1]["actor"]["role"], "clinic_owner");
  // The store itself refuses to change or delete audit rows, so both direct statements throw.
  EXPECT_ANY_THROW(execute(clinic_->data_dir(), "UPDATE audit_events SET action = 'x'"));
  EXPECT_ANY_THROW(execute(clinic_->data_dir(), "DELETE FROM audit_events"));
}

TEST_F(JournalTest, ADeletedPaymentLeavesTheFeedAndEveryFigureAndComesBackFromTheBin) {
  const std::string patient = make_patient(*clinic_, "Savat Bemor");
  // Six figures a sale moves: journal revenue, two cashier KPIs, the patient's timeline total, the
  // patient's debt and the reception drawer. Every comparison below uses this order.
  const auto figures = [&] {
    const auto summary = as("clinic_owner", verb::get, "/api/v1/journal/summary");
    const auto kpis = as("clinic_owner", verb::get, "/api/v1/cashier/kpis");
    const auto timeline =
        as("clinic_owner", verb::get, "/api/v1/patients/" + patient + "/timeline");
    EXPECT_EQ(summary.status, 200u) << summary.body;
    EXPECT_EQ(kpis.status, 200u) << kpis.body;
    return std::vector<std::int64_t>{summary.body["revenue"],
                                     kpis.body["today_total"],
                                     kpis.body["today"],
                                     timeline.body["summary"]["total_spent_uzs"],
                                     balances(clinic_->data_dir())["patient_debt:" + patient],
                                     balances(clinic_->data_dir())["drawer:reception"]};
  };
  const auto before = figures();
  // 50 000 + 40 000 = 90 000, of which 60 000 is paid in cash and 30 000 owed.
  const json sale = checkout(patient, {{0, 1}, {1, 1}}, 60000);  // 90 000, 30 000 owed
  const std::string id = sale["transaction_id"];
  ASSERT_TRUE(in_feed(id));
  // Without a visible change from the sale, getting the figures back after the delete would prove
  // nothing.
  ASSERT_NE(figures(), before);

  // The reason is sent with spaces around it, and the bin below returns it trimmed.
  const auto del = as("clinic_owner", verb::delete_, "/api/v1/transactions/" + id,
                      json{{"reason", "  dublikat yozuv "}, {"pin", kPin}});
  ASSERT_EQ(del.status, 200u) << del.body;
  EXPECT_FALSE(in_feed(id));
  // Every one of the six figures is back at its value from before the sale.
  EXPECT_EQ(figures(), before);
  EXPECT_TRUE(cashier_rows(id).empty()) << "a deleted payment is no row of the cashier's list";
  // Deleting an already deleted payment is a conflict, not a silent success.
  const auto again = as("clinic_owner", verb::delete_, "/api/v1/transactions/" + id,
                        json{{"reason", "dublikat"}, {"pin", kPin}});
  EXPECT_EQ(again.status, 409u) << again.body;

  const auto bin = as("clinic_owner", verb::get, "/api/v1/trash?kind=transaction");
  ASSERT_EQ(bin.status, 200u) << bin.body;
  ASSERT_FALSE(bin.body.empty());
  // Taking bin.body[0] as this payment relies on the list putting the newest deletion first. Its
  // summary keeps the 90 000 total.
  EXPECT_EQ(bin.body[0]["source_id"], id);
  EXPECT_EQ(bin.body[0]["reason"], "dublikat yozuv");
  EXPECT_EQ(bin.body[0]["summary"]["total_uzs"], 90000);

  const auto wrong = as("clinic_owner", verb::post, "/api/v1/trash/restore",
                        {{"id", bin.body[0]["id"]}, {"pin", "1111"}});
  // A wrong PIN restores nothing, so the payment stays out of the feed.
  EXPECT_EQ(wrong.status, 403u) << wrong.body;
  EXPECT_FALSE(in_feed(id));
  const auto back = as("clinic_owner", verb::post, "/api/v1/trash/restore",
                       {{"id", bin.body[0]["id"]}, {"pin", kPin}});
  ASSERT_EQ(back.status, 200u) << back.body;
  EXPECT_TRUE(in_feed(id));
  // Comes back as a single cashier row at its full 90 000.
  EXPECT_EQ(cashier_rows(id), std::vector<std::int64_t>{90000});
  const auto after = figures();
  // Against the figures from before the sale, revenue grows by the 90 000 total and the patient's
  // debt by the 30 000 owed.
  EXPECT_EQ(after[0], before[0] + 90000);
  EXPECT_EQ(after[4], before[4] + 30000);
  EXPECT_TRUE(unbalanced_postings(clinic_->data_dir()).empty());
}

TEST_F(JournalTest, TheFeedPagesNewestFirstWithoutGapsOrRepeats) {
  const std::string patient = make_patient(*clinic_, "Sahifa Bemor");
  // Five one-line sales, so the feed holds more rows than two pages of two can show.
  for (int i = 0; i < 5; ++i)
    checkout(patient, {{1, 1}}, 40000);
  std::vector<std::string> seen;
  std::string before;
  // Each page starts from the cursor of the previous page's last row. The bound of 100 only keeps
  // a cursor that never ends from looping forever.
  for (int page = 0; page < 100; ++page) {
    const json rows = feed("limit=2" + (before.empty() ? "" : "&before=" + before));
    for (const auto& r : rows)
      seen.push_back(r["occurred_at"].get<std::string>() + r["id"].get<std::string>());
    // A short page is the last one. A full last page costs one more request, which comes back
    // empty.
    if (rows.size() < 2)
      break;
    before = rows.back()["cursor"];
    const auto bar = before.find('|');  // the cursor goes in a query
    ASSERT_NE(bar, std::string::npos);
    // Only the first '|' is encoded, so the cursor is taken to contain exactly one.
    before.replace(bar, 1, "%7C");
  }
  // A single request with a large limit is the reference. The pages joined together must match it
  // row for row, which rules out gaps and repeats.
  const json all = feed("limit=500");
  ASSERT_EQ(seen.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(seen[i], all[i]["occurred_at"].get<std::string>() + all[i]["id"].get<std::string>());
  // The keys sorted ascending when read backwards means the pages ran newest first.
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
  // A cursor that does not parse is refused as invalid input rather than ignored.
  const auto bad = as("clinic_owner", verb::get, "/api/v1/journal/feed?before=nonsense");
  EXPECT_EQ(bad.status, 422u);
  // A doctor may not read the feed at all.
  const auto doctor = as("doctor", verb::get, "/api/v1/journal/feed");
  EXPECT_EQ(doctor.status, 403u);
}

// The feed's own texts are made when read, in the language the request asks for; the stored
// shift holds none of them.
TEST_F(JournalTest, TheFeedDescribesAShiftInTheReadersLanguage) {
  // An empty language sends no header and gets the default text. The second case sends a full
  // header with a region and a weight.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Smena ochildi"},       {"ru-RU,ru;q=0.9", "Смена открыта"},
      {"uz-Cyrl", "Смена очилди"}, {"kk", "Ауысым ашылды"},
      {"en", "Shift opened"},
  };
  for (const auto& [language, description] : cases) {
    SCOPED_TRACE("Accept-Language: " + language);
    // fetch is called directly, with the bearer token and the apikey header, so that an
    // Accept-Language header can be added to the request.
    Headers headers = {{"Authorization", "Bearer " + clinic_->token("clinic_owner")},
                       {"apikey", "tulpor-local-publishable-key"}};
    if (!language.empty())
      headers.emplace_back("Accept-Language", language);
    const auto r =
        fetch(clinic_->port(), verb::get, "/api/v1/journal/feed?source=shifts", {}, headers);
    ASSERT_EQ(r.result_int(), 200u) << r.body();
    const json rows = json::parse(r.body());
    // The shift opened in SetUpTestSuite ensures at least one shift_opened row.
    const auto opened =
        std::ranges::find_if(rows, [](const json& row) { return row["source"] == "shift_opened"; });
    ASSERT_NE(opened, rows.end()) << rows.dump();
    EXPECT_EQ((*opened)["description"], description);
  }
}

TEST_F(JournalTest, TheTimelineSummaryEqualsItsRows) {
  const std::string patient = make_patient(*clinic_, "Tarix Bemor");
  // 50 000 paid in full, then 2 × 40 000 = 80 000 with 30 000 paid. The paid amounts therefore sum
  // to 80 000, not the 130 000 billed.
  checkout(patient, {{0, 1}}, 50000);
  checkout(patient, {{1, 2}}, 30000);
  // Gives the visits count an appointment to compare against.
  const auto booked_visit = as("receptionist", verb::post, "/api/v1/appointments",
                               {{"patient_id", patient}, {"scheduled_at", "2026-12-30T09:00:00Z"}});
  ASSERT_EQ(booked_visit.status, 201u) << booked_visit.body;
  const auto r = as("receptionist", verb::get, "/api/v1/patients/" + patient + "/timeline");
  ASSERT_EQ(r.status, 200u) << r.body;
  std::int64_t paid = 0;
  for (const auto& t : r.body["transactions"])
    paid += t["paid_uzs"].get<std::int64_t>();
  EXPECT_EQ(r.body["transactions"].size(), 2u);
  EXPECT_EQ(r.body["summary"]["total_spent_uzs"], paid);
  EXPECT_EQ(paid, 80000);
  // Each summary count must equal the length of the list it summarises.
  EXPECT_EQ(r.body["summary"]["visits"], r.body["appointments"].size());
  EXPECT_EQ(r.body["summary"]["prescriptions"], r.body["prescriptions"].size());
  EXPECT_EQ(r.body["summary"]["lab_orders"], r.body["lab_orders"].size());
  EXPECT_EQ(r.body["summary"]["stays"], r.body["inpatient_stays"].size());
  EXPECT_EQ(r.body["patient"]["full_name"], "Tarix Bemor");
  // A newly founded second clinic asks for this patient and gets 404 instead of the timeline.
  const auto other = clinic_->found_clinic("beta-timeline@example.uz", "beta-timeline");
  const auto foreign =
      call(port(), verb::get, "/api/v1/patients/" + patient + "/timeline", nullptr, other);
  EXPECT_EQ(foreign.status, 404u) << foreign.body;
}

TEST_F(JournalTest, TheJournalPinIsChangedByTheOwnerAndLocksAfterFiveWrongAttempts) {
  const auto state = as("clinic_owner", verb::get, "/api/v1/journal/pin");
  ASSERT_EQ(state.status, 200u) << state.body;
  // A clinic whose PIN has not been changed reports the initial PIN.
  EXPECT_EQ(state.body["initial_pin"], "0000");
  // Only the owner may change the PIN. A cashier who sends the right current PIN is still refused.
  EXPECT_EQ(as("cashier", verb::post, "/api/v1/journal/pin/change",
               {{"current_pin", kPin}, {"new_pin", "482913"}})
                .status,
            403u);
  const auto changed = as("clinic_owner", verb::post, "/api/v1/journal/pin/change",
                          {{"current_pin", kPin}, {"new_pin", "482913"}});
  ASSERT_EQ(changed.status, 200u) << changed.body;
  // After the change, the old PIN fails and the new one passes.
  EXPECT_EQ(as("clinic_owner", verb::post, "/api/v1/journal/pin/verify", {{"pin", kPin}}).status,
            403u);
  EXPECT_EQ(
      as("clinic_owner", verb::post, "/api/v1/journal/pin/verify", {{"pin", "482913"}}).status,
      200u);
  // The fifth wrong attempt still answers 403. The attempt after it is refused with 423 even
  // though its PIN is right.
  unsigned last = 0;
  for (int i = 0; i < 5; ++i)
    last = as("clinic_owner", verb::post, "/api/v1/journal/pin/verify", {{"pin", "1111"}}).status;
  EXPECT_EQ(last, 403u);
  const auto locked =
      as("clinic_owner", verb::post, "/api/v1/journal/pin/verify", {{"pin", "482913"}});
  EXPECT_EQ(locked.status, 423u) << locked.body;
  // Back to the initial PIN for the other cases of the suite.
  execute(clinic_->data_dir(), "DELETE FROM journal_pins");
}

TEST_F(JournalTest, AnAppointmentRequestIsAnsweredOnlyWhilePending) {
  // Takes the clinic id from the first clinic_members row in the store.
  const std::string clinic_id = [] {
    auto c = open_store(clinic_->data_dir());
    return c.query_text("SELECT clinic_id FROM clinic_members LIMIT 1").value_or("");
  }();
  // Two requests written straight into the store with no status given, so both start with the
  // table's default status.
  for (const char* id : {"req-1", "req-2"})
    execute(clinic_->data_dir(),
            std::string("INSERT INTO appointment_requests (id, clinic_id, patient_name_snapshot, "
                        "patient_phone_snapshot, reason, created_at) VALUES ('") +
                id + "', '" + clinic_id +
                "', 'Ali Valiyev', '+998901112233', 'Tish og''rig''i', "
                "'2026-12-16T08:00:00.000Z')");
  // The time is sent with a +05:00 offset, and the list below returns it as 05:30 UTC with
  // milliseconds.
  const auto confirm =
      as("receptionist", verb::patch, "/api/v1/clinic/appointment-requests/req-1/respond",
         {{"action", "confirm"},
          {"scheduled_at", "2026-12-18T10:30:00+05:00"},
          {"response_note", "2-qavat, 5-xona"}});
  ASSERT_EQ(confirm.status, 200u) << confirm.body;
  EXPECT_EQ(confirm.body["status"], "confirmed");
  struct Case {
    const char* id;
    json body;
    unsigned status;
  };
  // Once req-1 is confirmed, both a second confirm and a reject get 409. cancel is not an accepted
  // action (422), and an unknown id gets 404. req-2 is still pending after the failed cancel, so
  // its reject with a note succeeds.
  for (const auto& c :
       {Case{"req-1", {{"action", "reject"}}, 409}, Case{"req-1", {{"action", "confirm"}}, 409},
        Case{"req-2", {{"action", "cancel"}}, 422}, Case{"req-9", {{"action", "reject"}}, 404},
        Case{"req-2", {{"action", "reject"}, {"response_note", "Band"}}, 200}}) {
    const auto r =
        as("receptionist", verb::patch,
           std::string("/api/v1/clinic/appointment-requests/") + c.id + "/respond", c.body);
    EXPECT_EQ(r.status, c.status) << c.id << " " << c.body << ": " << r.body;
  }
  const auto list =
      as("receptionist", verb::get, "/api/v1/clinic/appointment-requests?status=confirmed");
  ASSERT_EQ(list.status, 200u) << list.body;
  // Only req-1 is confirmed; req-2's rejection keeps it out of this filter.
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["scheduled_at"], "2026-12-18T05:30:00.000Z");
  EXPECT_EQ(list.body[0]["response_note"], "2-qavat, 5-xona");
}

TEST_F(JournalTest, ABotLoginHasAUniqueUsernameAndNeverShowsItsPassword) {
  const std::string a = make_patient(*clinic_, "Bot Birinchi");
  const std::string b = make_patient(*clinic_, "Bot Ikkinchi");
  // A patient with no login gets a null body.
  EXPECT_EQ(as("receptionist", verb::get, "/api/v1/patients/" + a + "/login").body, nullptr);
  const auto made = as("receptionist", verb::post, "/api/v1/patients/" + a + "/login",
                       {{"username", "alisher2026"}, {"password", "Ab3dEf7hJk"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  struct Case {
    const char* name;
    std::string patient;
    json body;
    unsigned status;
  };
  // The upper-case copy clashes because usernames are compared without regard to case. A patient
  // that already has a login cannot get a second one. A space, a short name or a short password is
  // invalid input.
  for (const auto& c :
       {Case{"the same name in another case",
             b,
             {{"username", "ALISHER2026"}, {"password", "Ab3dEf7hJk"}},
             409},
        Case{"a second login of a patient",
             a,
             {{"username", "boshqa"}, {"password", "Ab3dEf7hJk"}},
             409},
        Case{"a space in the name", b, {{"username", "ali sher"}, {"password", "Ab3dEf7hJk"}}, 422},
        Case{"a short name", b, {{"username", "al"}, {"password", "Ab3dEf7hJk"}}, 422},
        Case{"a short password", b, {{"username", "valijon"}, {"password", "abc"}}, 422}}) {
    const auto r =
        as("receptionist", verb::post, "/api/v1/patients/" + c.patient + "/login", c.body);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
  }
  const auto got = as("receptionist", verb::get, "/api/v1/patients/" + a + "/login");
  ASSERT_EQ(got.status, 200u) << got.body;
  EXPECT_EQ(got.body["username"], "alisher2026");
  // Neither the plain password nor any hash field appears anywhere in the returned JSON.
  EXPECT_FALSE(got.body.dump().find("Ab3dEf7hJk") != std::string::npos);
  EXPECT_FALSE(got.body.contains("password_hash"));
  {
    auto c = open_store(clinic_->data_dir());
    // The table is read without a filter because only patient a holds a login at this point. The
    // stored hash uses the argon2id string form, checked by its prefix.
    const auto hash = c.query_text("SELECT password_hash FROM patient_bot_accounts").value_or("");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  }
  // Changing the password and then deleting the login both succeed, after which the lookup is null
  // again.
  EXPECT_EQ(as("receptionist", verb::patch, "/api/v1/patients/" + a + "/login/password",
               {{"password", "Zx9yW8vU7t"}})
                .status,
            200u);
  EXPECT_EQ(as("receptionist", verb::delete_, "/api/v1/patients/" + a + "/login").status, 200u);
  EXPECT_EQ(as("receptionist", verb::get, "/api/v1/patients/" + a + "/login").body, nullptr);
}

TEST_F(JournalTest, APendingVisitIsInTheFeedUntilCancelledWithTheJournalPin) {
  const std::string patient = make_patient(*clinic_, "Kutilgan Bemor");
  // Reads journal revenue only, before and after booking, to show that an unpaid visit adds
  // nothing.
  const auto revenue = [] {
    return as("clinic_owner", verb::get, "/api/v1/journal/summary").body["revenue"];
  };
  const json before = revenue();
  const auto booked = as("receptionist", verb::post, "/api/v1/appointments",
                         {{"patient_id", patient},
                          {"scheduled_at", "2026-12-30T10:00:00+05:00"},
                          {"reason", "Ko'rik"}});
  ASSERT_EQ(booked.status, 201u) << booked.body;
  const std::string id = booked.body["id"];
  // Returns this appointment's row from a feed query, or null when that query does not list it.
  const auto row = [&](const std::string& query) -> json {
    for (const auto& r : feed(query))
      if (r["ref_id"] == id)
        return r;
    return nullptr;
  };
  const json pending = row("source=appointments");
  ASSERT_FALSE(pending.is_null());
  EXPECT_EQ(pending["source"], "appointment");
  EXPECT_EQ(pending["status"], "pending");
  EXPECT_EQ(pending["patient_id"], patient);
  EXPECT_EQ(pending["is_void"], false);
  EXPECT_FALSE(row("").is_null()) << "the unfiltered feed has it too";
  // register=inpatient leaves this outpatient visit out.
  EXPECT_TRUE(row("register=inpatient").is_null());
  EXPECT_EQ(revenue(), before) << "a visit not yet paid is no revenue";

  struct Attempt {
    json body;
    unsigned status;
  };
  // A transaction cannot be voided here even with the right PIN; payments leave through the delete
  // and recycle bin instead.
  const Attempt refused[] = {
      {{{"source", "appointment"}, {"ref_id", id}}, 422u},                        // no PIN
      {{{"source", "appointment"}, {"ref_id", id}, {"pin", "1111"}}, 403u},       // wrong PIN
      {{{"source", "transaction"}, {"ref_id", id}, {"pin", kPin}}, 422u},         // payments: bin
      {{{"source", "appointment"}, {"ref_id", "no-such"}, {"pin", kPin}}, 404u},  // unknown
  };
  for (const auto& a : refused) {
    const auto r = as("clinic_owner", verb::post, "/api/v1/journal/void", a.body);
    EXPECT_EQ(r.status, a.status) << a.body << " " << r.body;
  }
  // None of the refused attempts voided the visit.
  EXPECT_EQ(row("include_void=true")["is_void"], false);
  // A doctor is refused even with the right PIN.
  EXPECT_EQ(as("doctor", verb::post, "/api/v1/journal/void",
               {{"source", "appointment"}, {"ref_id", id}, {"pin", kPin}})
                .status,
            403u);

  // Unlike a deleted payment, a voided visit stays in the void-inclusive feed, marked void. It
  // drops out only with include_void=false, and a second void is a conflict.
  const auto voided = as("clinic_owner", verb::post, "/api/v1/journal/void",
                         {{"source", "appointment"}, {"ref_id", id}, {"pin", kPin}});
  ASSERT_EQ(voided.status, 200u) << voided.body;
  EXPECT_EQ(row("include_void=true")["is_void"], true);
  EXPECT_TRUE(row("include_void=false").is_null());
  EXPECT_EQ(as("clinic_owner", verb::post, "/api/v1/journal/void",
               {{"source", "appointment"}, {"ref_id", id}, {"pin", kPin}})
                .status,
            409u);
}

TEST_F(JournalTest, NotesOnEntriesAreTheClinicsOwnAndChangedByTheirAuthor) {
  const std::string patient = make_patient(*clinic_, "Izoh Bemor");
  const std::string id = checkout(patient, {{1, 1}}, 40000)["transaction_id"];
  const std::string list = "/api/v1/journal/notes/transaction/" + id;

  // The note contains a newline, which is stored and returned unchanged.
  const auto made =
      as("cashier", verb::post, "/api/v1/journal/notes",
         {{"ref_type", "transaction"}, {"ref_id", id}, {"note", "Chek qayta\nberildi"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string note = made.body["id"];
  const auto listed = as("cashier", verb::get, list);
  ASSERT_EQ(listed.status, 200u) << listed.body;
  ASSERT_EQ(listed.body.size(), 1u);
  EXPECT_EQ(listed.body[0]["note"], "Chek qayta\nberildi");
  // The author is the calling user, taken from the request's login and not from its body.
  EXPECT_EQ(listed.body[0]["author"]["id"], clinic_->user_id("cashier"));
  EXPECT_TRUE(listed.body[0]["author"]["full_name"].is_string());

  // Another member of the desk may read it but not change it; an administrative role may.
  EXPECT_EQ(
      as("receptionist", verb::patch, "/api/v1/journal/notes/" + note, {{"note", "x"}}).status,
      403u);
  EXPECT_EQ(as("receptionist", verb::delete_, "/api/v1/journal/notes/" + note).status, 403u);
  const auto edited =
      as("clinic_owner", verb::patch, "/api/v1/journal/notes/" + note, {{"note", "Tuzatildi"}});
  ASSERT_EQ(edited.status, 200u) << edited.body;
  EXPECT_EQ(as("cashier", verb::get, list).body[0]["note"], "Tuzatildi");

  // An unknown transaction gets 404. A ref_type other than transaction, an empty note, a
  // 2001-character note and a note holding a control character all get 422.
  const struct {
    json body;
    unsigned status;
  } refused[] = {
      {{{"ref_type", "transaction"}, {"ref_id", "no-such"}, {"note", "x"}}, 404u},
      {{{"ref_type", "patient"}, {"ref_id", patient}, {"note", "x"}}, 422u},
      {{{"ref_type", "transaction"}, {"ref_id", id}, {"note", ""}}, 422u},
      {{{"ref_type", "transaction"}, {"ref_id", id}, {"note", std::string(2001, 'a')}}, 422u},
      {{{"ref_type", "transaction"}, {"ref_id", id}, {"note", std::string("a\x01") + "b"}}, 422u},
  };
  for (const auto& r : refused) {
    const auto got = as("cashier", verb::post, "/api/v1/journal/notes", r.body);
    EXPECT_EQ(got.status, r.status) << got.body;
  }
  // Doctors may not read notes.
  EXPECT_EQ(as("doctor", verb::get, list).status, 403u);

  // Another clinic neither sees nor reaches this clinic's entries and notes.
  const std::string other = clinic_->found_clinic("notes-b@example.com", "notes-b");
  const auto foreign_list = call(clinic_->port(), verb::get, list, nullptr, other);
  ASSERT_EQ(foreign_list.status, 200u) << foreign_list.body;
  // The other clinic's list is an empty 200, and each of its writes to this clinic's transaction
  // or note gets 404.
  EXPECT_TRUE(foreign_list.body.empty());
  EXPECT_EQ(call(clinic_->port(), verb::post, "/api/v1/journal/notes",
                 {{"ref_type", "transaction"}, {"ref_id", id}, {"note", "begona"}}, other)
                .status,
            404u);
  EXPECT_EQ(call(clinic_->port(), verb::patch, "/api/v1/journal/notes/" + note,
                 {{"note", "begona"}}, other)
                .status,
            404u);
  EXPECT_EQ(
      call(clinic_->port(), verb::delete_, "/api/v1/journal/notes/" + note, nullptr, other).status,
      404u);

  // The author may delete their own note, which another desk member could not do above.
  ASSERT_EQ(as("cashier", verb::delete_, "/api/v1/journal/notes/" + note).status, 200u);
  EXPECT_TRUE(as("cashier", verb::get, list).body.empty());
  // Writing, editing and deleting the note each leave one audit entry under the note's id.
  const auto log = as("clinic_owner", verb::get,
                      "/api/v1/audit/activity?resource_type=journal_note&resource_id=" + note);
  ASSERT_EQ(log.status, 200u) << log.body;
  EXPECT_EQ(log.body.size(), 3u);  // written, edited, removed
}

}  // namespace
}  // namespace tulpor::testing::clinic
