// The reception checkout against the real binary: a table of completed visits (cash, debt, split,
// partial, without a doctor, a new patient registered inline, the queue's walk-in booked as the
// service's debt with or without an open shift) with the ledger posting, the shift's expected
// cash, the patient's debt and the ticket each must leave; a table of refused bodies after each
// of which nothing at all has changed; the closed shift; and fifty checkouts at once that get
// fifty distinct tickets without gaps.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "ledger_book.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Catalog prices in so'm. desk_body sells two consultations and one ultrasound: 2 × 50 000 + 120
// 000 = 220 000.
constexpr std::int64_t kConsultation = 50000;
constexpr std::int64_t kUltrasound = 120000;

// What a checkout may change, read from the store and through the cashier's routes.
struct Snapshot {
  // Row counts of the matching tables. `counters` is the sum of last_seq over every row of
  // queue_day_counters.
  std::int64_t transactions, items, legs, postings, entries, appointments, queues, patients,
      counters;
  std::int64_t debt;           // the fixture patient's debt
  std::int64_t expected_cash;  // of the open shift
  std::int64_t revenue;
  // The defaulted equality compares every field, so one EXPECT_EQ on two snapshots checks that
  // nothing at all changed.
  bool operator==(const Snapshot&) const = default;
};

// Lets gtest print both snapshots when an equality check fails.
std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
  return os << "{tx " << s.transactions << ", items " << s.items << ", legs " << s.legs
            << ", postings " << s.postings << ", entries " << s.entries << ", appointments "
            << s.appointments << ", queues " << s.queues << ", patients " << s.patients
            << ", counters " << s.counters << ", debt " << s.debt << ", cash " << s.expected_cash
            << ", revenue " << s.revenue << "}";
}

// The suite shares one clinic and one set of static ids across all its tests. A test that closes
// the shift must assign a newly opened shift to `shift_` before it ends, because later tests book
// cash against it.
class CheckoutTest : public DemoClinicTest {
 protected:
  // Runs once for the suite. The operator's PIN, 2468, is the one open_shift sends. The third
  // service is deleted at once, so the refused cases can offer an archived service. The first
  // listed doctor serves every queued visit.
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    duty_ = make_operator(*clinic_, "Dilnoza Rahimova", "2468");
    patient_ = make_patient(*clinic_, "Sardor Aliyev");
    consultation_ = make_service("Konsultatsiya", kConsultation);
    ultrasound_ = make_service("UZI tekshiruvi", kUltrasound);
    archived_ = make_service("Eski xizmat", 10000);
    EXPECT_EQ(as("clinic_admin", verb::delete_, "/api/v1/catalog/services/" + archived_).status,
              204u);
    const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
    ASSERT_EQ(doctors.status, 200u) << doctors.body;
    ASSERT_FALSE(doctors.body.empty());
    doctor_ = doctors.body[0]["id"];
    doctor_name_ = doctors.body[0]["full_name"];
    shift_ = open_shift();
  }

  static std::string make_service(const std::string& name, std::int64_t price) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                      {{"name_i18n", {{"uz-Latn", name}}}, {"price_uzs", price}});
    EXPECT_EQ(r.status, 201u) << r.body;
    // Returns an empty id when creation fails, after the failed EXPECT has been recorded.
    return r.body.value("id", "");
  }
  static std::string open_shift() {
    const auto r = as("cashier", verb::post, "/api/v1/shifts/open",
                      {{"operator_id", duty_}, {"pin", "2468"}, {"opening_cash_uzs", 0}});
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  // Closes with the actual cash set to the shift's own expected cash, so the count matches.
  // `shift_` keeps naming the closed shift until a caller opens a new one.
  static void close_shift() {
    const auto expected = as("cashier", verb::get, "/api/v1/shifts/" + shift_ + "/expected-cash");
    const auto r = as("cashier", verb::patch, "/api/v1/shifts/" + shift_ + "/close",
                      {{"actual_cash_uzs", expected.body["expected_cash_uzs"]}});
    EXPECT_EQ(r.status, 200u) << r.body;
  }

  // One checkout line. The discount is an amount in so'm taken off the line, not a rate.
  static json line(const std::string& service, std::int64_t quantity, std::int64_t price,
                   std::int64_t discount = 0) {
    return {{"service_id", service},
            {"quantity", quantity},
            {"unit_price_uzs", price},
            {"discount_uzs", discount}};
  }
  // A desk body for the fixture patient with the doctor: two consultations and an ultrasound
  // (220 000), paid in cash.
  static json desk_body() {
    return {{"patient", {{"id", patient_}}},
            {"doctor_id", doctor_},
            {"items", {line(consultation_, 2, kConsultation), line(ultrasound_, 1, kUltrasound)}},
            {"payment_method", "cash"},
            {"paid_amount_uzs", 220000},
            {"debt_uzs", 0},
            {"add_to_queue", true}};
  }

  // Counts the rows of one of the fixed table names that snapshot() passes in.
  static std::int64_t count(tulpor::db::Connection& c, const std::string& table) {
    auto s = c.prepare("SELECT count(*) FROM " + table);
    s.step();
    return s.column_int(0);
  }
  // Opens its own store connection for each call. It reads the patient's debt and the expected
  // cash through the cashier's routes, and the revenue through `balances`. Revenue is booked as a
  // negative amount, so a sale of 220 000 moves it by −220 000.
  static Snapshot snapshot() {
    auto c = open_store(clinic_->data_dir());
    Snapshot s{};
    s.transactions = count(c, "transactions");
    s.items = count(c, "transaction_items");
    s.legs = count(c, "transaction_payments");
    s.postings = count(c, "ledger_postings");
    s.entries = count(c, "ledger_entries");
    s.appointments = count(c, "appointments");
    s.queues = count(c, "queues");
    s.patients = count(c, "patients");
    auto counters = c.prepare("SELECT coalesce(sum(last_seq), 0) FROM queue_day_counters");
    counters.step();
    s.counters = counters.column_int(0);
    s.debt = debt_of(patient_);
    s.expected_cash = expected_cash();
    s.revenue = balances(clinic_->data_dir())["revenue"];
    return s;
  }
  // A patient missing from the debtors list reads as 0, so a debt that is paid off or never booked
  // compares as zero.
  static std::int64_t debt_of(const std::string& patient) {
    const auto r = as("cashier", verb::get, "/api/v1/cashier/debtors");
    EXPECT_EQ(r.status, 200u) << r.body;
    for (const auto& row : r.body)
      if (row["id"] == patient)
        return row["debt_uzs"];
    return 0;
  }
  static std::int64_t expected_cash() {
    const auto r = as("cashier", verb::get, "/api/v1/shifts/" + shift_ + "/expected-cash");
    EXPECT_EQ(r.status, 200u) << r.body;
    // Reads −1 when the answer has no expected cash.
    return r.body.value("expected_cash_uzs", std::int64_t{-1});
  }
  // The entries of the posting that booked a transaction, by account; the posting and the
  // transaction must name `shift` (empty: none).
  static std::map<std::string, std::int64_t> posting_of(const std::string& transaction,
                                                        const std::string& shift = shift_) {
    auto c = open_store(clinic_->data_dir());
    // The last column reads the shift of the transaction the posting refers to. That lets one row
    // check that the posting and the transaction name the same shift.
    auto s = c.prepare(
        "SELECT e.account, e.amount_uzs, p.kind, p.ref_type, coalesce(p.shift_id, ''), "
        "(SELECT coalesce(shift_id, '') FROM transactions WHERE id = p.ref_id) "
        "FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id WHERE p.ref_id = ?1");
    s.bind(1, transaction);
    std::map<std::string, std::int64_t> out;
    while (s.step()) {
      EXPECT_EQ(s.column_text(2), "payment");
      EXPECT_EQ(s.column_text(3), "transaction");
      EXPECT_EQ(s.column_text(4), shift);
      EXPECT_EQ(s.column_text(5), shift);
      out[s.column_text(0)] += s.column_int(1);
    }
    return out;
  }

  static inline std::string duty_, patient_, consultation_, ultrasound_, archived_, doctor_,
      doctor_name_, shift_;
};

TEST_F(CheckoutTest, CompletedVisitsBookTheirMoneyAndTickets) {
  struct Case {
    std::string name;
    json changes;  // merged over desk_body()
    std::int64_t cash, debt;
    // `cash` is the expected change of the shift's expected cash, and `debt` the expected change
    // of the fixture patient's debt.
    std::map<std::string, std::int64_t> posting;  // besides revenue −220 000
    std::string method, status;
    bool queued;
  };
  const std::string debt_account = "patient_debt:" + patient_;
  const std::vector<Case> cases = {
      {"cash", json::object(), 220000, 0, {{"drawer:reception", 220000}}, "cash", "paid", true},
      {"debt method",
       {{"payment_method", "debt"}, {"paid_amount_uzs", 0}, {"debt_uzs", 220000}},
       0,
       220000,
       {{debt_account, 220000}},
       "debt",
       "debt",
       true},
      {"split over cash and card",
       {{"payments",
         {{{"method", "cash"}, {"amount_uzs", 150000}},
          {{"method", "card"}, {"amount_uzs", 70000}}}}},
       150000,
       0,
       {{"drawer:reception", 150000}, {"provider:card", 70000}},
       "mixed",
       "paid",
       true},
      {"card with a debt part",
       {{"payment_method", "card"}, {"paid_amount_uzs", 20000}, {"debt_uzs", 200000}},
       0,
       200000,
       {{"provider:card", 20000}, {debt_account, 200000}},
       "card",
       "partial",
       true},
      {"without a doctor",
       {{"doctor_id", nullptr}, {"add_to_queue", false}},
       220000,
       0,
       {{"drawer:reception", 220000}},
       "cash",
       "paid",
       false},
      {"prices left to the catalog",
       {{"items",
         {{{"service_id", consultation_}, {"quantity", 2}},
          {{"service_id", ultrasound_}, {"quantity", 1}}}}},
       220000,
       0,
       {{"drawer:reception", 220000}},
       "cash",
       "paid",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json body = desk_body();
    // merge_patch replaces arrays whole and removes any key patched with null. So "without a
    // doctor" sends no doctor_id at all, and "prices left to the catalog" sends lines with no unit
    // price or discount.
    body.merge_patch(c.changes);
    // Snapshots are taken around each case, because the cases book real sales one after another on
    // the same patient and shift.
    const Snapshot before = snapshot();
    const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", body);
    ASSERT_EQ(r.status, 201u) << r.body;
    const Snapshot after = snapshot();

    EXPECT_EQ(r.body["patient_id"], patient_);
    EXPECT_EQ(r.body["total_uzs"], 220000);
    // The amount paid is whatever the total leaves after the debt. For example, the card case with
    // a debt part pays 220 000 − 200 000 = 20 000.
    EXPECT_EQ(r.body["paid_uzs"], 220000 - c.debt);
    EXPECT_EQ(r.body["debt_uzs"], c.debt);
    EXPECT_EQ(r.body["payment_method"], c.method);
    EXPECT_EQ(r.body["status"], c.status);
    EXPECT_EQ(r.body["shift_id"], shift_);
    EXPECT_EQ(r.body["cashier_name"], "Dilnoza Rahimova");
    EXPECT_TRUE(r.body.contains("doctor_specialty"));
    EXPECT_EQ(after.expected_cash - before.expected_cash, c.cash);
    EXPECT_EQ(after.debt - before.debt, c.debt);
    EXPECT_EQ(after.revenue - before.revenue, -220000);
    EXPECT_EQ(after.transactions - before.transactions, 1);
    // Two line rows per case, because the ultrasound counts as a line of its own next to the two
    // consultations.
    EXPECT_EQ(after.items - before.items, 2);
    EXPECT_EQ(after.postings - before.postings, 1);

    auto expected_posting = c.posting;
    expected_posting["revenue"] = -220000;
    EXPECT_EQ(posting_of(r.body["transaction_id"]), expected_posting);

    if (c.queued) {
      EXPECT_EQ(r.body["doctor_name"], doctor_name_);
      ASSERT_TRUE(r.body["ticket_no"].is_string()) << r.body;
      // The ticket is a string of exactly three characters.
      EXPECT_EQ(r.body["ticket_no"].get<std::string>().size(), 3u);
      EXPECT_EQ(after.appointments - before.appointments, 1);
      EXPECT_EQ(after.queues - before.queues, 1);
      // The visit is open for the patient, with the first line's service and the doctor.
      const auto open = as("receptionist", verb::get,
                           "/api/v1/reception/open-appointments?patient_id=" + patient_);
      ASSERT_EQ(open.status, 200u) << open.body;
      bool found = false;
      for (const auto& a : open.body)
        if (a["id"] == r.body["appointment_id"]) {
          found = true;
          EXPECT_EQ(a["status"], "checked_in");
          EXPECT_EQ(a["doctor"]["full_name"], doctor_name_);
          EXPECT_EQ(a["service_name_snapshot"], "Konsultatsiya");
          EXPECT_EQ(a["transaction_id"], r.body["transaction_id"]);
        }
      EXPECT_TRUE(found) << open.body;
    } else {
      // A visit that is not queued answers with null queue fields rather than leaving them out.
      EXPECT_TRUE(r.body["ticket_no"].is_null());
      EXPECT_TRUE(r.body["queue_id"].is_null());
      EXPECT_TRUE(r.body["appointment_id"].is_null());
      EXPECT_TRUE(r.body["doctor_name"].is_null());
      EXPECT_EQ(after.appointments, before.appointments);
      EXPECT_EQ(after.queues, before.queues);
    }
  }
}

TEST_F(CheckoutTest, ANewPatientIsRegisteredInlineWithTheComposedName) {
  json body = desk_body();
  // The first name is sent with spaces around it. The stored full name puts the last name first,
  // with the spaces trimmed.
  body["patient"] = {{"first_name", " Madina "},
                     {"last_name", "Tursunboyeva"},
                     {"phone", "+998 97 314 15 92"},
                     {"dob", "1990-01-01"},
                     {"gender", "female"}};
  body["payment_method"] = "debt";
  body["paid_amount_uzs"] = 0;
  body["debt_uzs"] = 220000;
  const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", body);
  ASSERT_EQ(r.status, 201u) << r.body;
  const auto patient =
      as("receptionist", verb::get, "/api/v1/patients/" + r.body["patient_id"].get<std::string>());
  ASSERT_EQ(patient.status, 200u) << patient.body;
  EXPECT_EQ(patient.body["full_name"], "Tursunboyeva Madina");
  EXPECT_EQ(patient.body["phone"], "+998 97 314 15 92");
  EXPECT_EQ(debt_of(r.body["patient_id"]), 220000);
  // The desk finds the new patient by name and by phone digits.
  const auto found =
      as("receptionist", verb::get, "/api/v1/patients?q=973141592&page=1&pageSize=20");
  ASSERT_EQ(found.status, 200u);
  ASSERT_EQ(found.body["total"], 1) << found.body;
  EXPECT_EQ(found.body["items"][0]["full_name"], "Tursunboyeva Madina");
  EXPECT_EQ(as("receptionist", verb::get, "/api/v1/patients?q=tursunboyeva").body["total"], 1);
}

TEST_F(CheckoutTest, AWalkInWithAServiceIsBookedAsThatServicesDebt) {
  // What the queue page's walk-in dialog sends: a new patient, the doctor, the service at its
  // listed price, nothing paid and the whole total owed.
  const json walk_in = {{"patient", {{"first_name", "Olim"}, {"last_name", "Toshmatov"}}},
                        {"doctor_id", doctor_},
                        {"items", {line(ultrasound_, 1, kUltrasound)}},
                        {"payment_method", "debt"},
                        {"paid_amount_uzs", 0},
                        {"debt_uzs", kUltrasound},
                        {"add_to_queue", true}};
  // Nothing enters a drawer, so the sale is booked with the shift open (to it) and without one.
  for (const bool shift_open : {true, false}) {
    // The open-shift pass runs first. The second pass closes the shift, so from then on the test
    // runs with no open shift.
    SCOPED_TRACE(shift_open ? "shift open" : "no open shift");
    if (!shift_open)
      close_shift();
    const Snapshot before = snapshot();
    const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", walk_in);
    ASSERT_EQ(r.status, 201u) << r.body;
    const Snapshot after = snapshot();
    const std::string patient = r.body["patient_id"];
    ASSERT_TRUE(r.body["transaction_id"].is_string()) << r.body;
    EXPECT_EQ(r.body["total_uzs"], kUltrasound);
    EXPECT_EQ(r.body["debt_uzs"], kUltrasound);
    EXPECT_EQ(r.body["payment_method"], "debt");
    EXPECT_EQ(r.body["status"], "debt");
    // With no open shift, both the answer and the posting carry a null shift, which posting_of
    // compares as an empty string.
    EXPECT_EQ(r.body["shift_id"], shift_open ? json(shift_) : json(nullptr));
    EXPECT_TRUE(r.body["ticket_no"].is_string());
    EXPECT_EQ(posting_of(r.body["transaction_id"], shift_open ? shift_ : ""),
              (std::map<std::string, std::int64_t>{{"patient_debt:" + patient, kUltrasound},
                                                   {"revenue", -kUltrasound}}));
    EXPECT_EQ(debt_of(patient), kUltrasound);
    EXPECT_EQ(after.revenue - before.revenue, -kUltrasound);
    EXPECT_EQ(after.expected_cash, before.expected_cash);
    EXPECT_EQ(after.transactions - before.transactions, 1);
    EXPECT_EQ(after.items - before.items, 1);
    // A debt sale stores no payment leg, so the leg count stays the same.
    EXPECT_EQ(after.legs, before.legs);
    EXPECT_EQ(after.postings - before.postings, 1);
    EXPECT_EQ(after.queues - before.queues, 1);
    EXPECT_EQ(after.patients - before.patients, 1);
  }

  // Still without a shift: the service sent at price 0 is a changed price, and nothing is
  // stored, not even the new patient.
  json free_ride = walk_in;
  free_ride["items"] = {line(ultrasound_, 1, 0)};
  free_ride["payment_method"] = "cash";
  free_ride["debt_uzs"] = 0;
  // This snapshot also serves the visit booked below, since the refused checkout must leave it
  // unchanged.
  const Snapshot before = snapshot();
  const auto refused = as("receptionist", verb::post, "/api/v1/reception/checkout", free_ride);
  EXPECT_EQ(refused.status, 409u) << refused.body;
  EXPECT_EQ(refused.body["error"]["code"], "PRICE_CHANGED");
  EXPECT_EQ(refused.body["error"]["details"]["current_price_uzs"], kUltrasound);
  EXPECT_EQ(snapshot(), before);

  // No service at all: the visit and the queue entry only, no sale and no shift needed.
  json register_only = walk_in;
  register_only["items"] = json::array();
  // The payment method stays "debt" with nothing paid or owed, so the total is 0 and no
  // transaction is written.
  register_only["debt_uzs"] = 0;
  const auto registered =
      as("receptionist", verb::post, "/api/v1/reception/checkout", register_only);
  ASSERT_EQ(registered.status, 201u) << registered.body;
  const Snapshot after = snapshot();
  EXPECT_TRUE(registered.body["transaction_id"].is_null());
  EXPECT_EQ(registered.body["total_uzs"], 0);
  EXPECT_TRUE(registered.body["ticket_no"].is_string());
  EXPECT_EQ(after.transactions, before.transactions);
  EXPECT_EQ(after.postings, before.postings);
  EXPECT_EQ(after.queues - before.queues, 1);
  EXPECT_EQ(after.revenue, before.revenue);

  // Nothing to sell and nobody to queue is not a visit.
  json nothing = register_only;
  nothing["add_to_queue"] = false;
  nothing["doctor_id"] = nullptr;
  const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", nothing);
  EXPECT_EQ(r.status, 422u) << r.body;
  EXPECT_EQ(r.body["error"]["details"]["fieldErrors"]["items"][0], "Xizmat tanlanmagan");
  // Gives the following tests an open shift again.
  shift_ = open_shift();
}

TEST_F(CheckoutTest, RefusedCheckoutsChangeNothing) {
  struct Case {
    std::string name;
    json changes;
    unsigned status;
    // Each 422 case names a key of fieldErrors, in the dotted form: line index, then field.
    std::string code_or_field;  // the error code of a 403 or 409, the refused field of a 422
    std::string role = "receptionist";
  };
  const std::vector<Case> cases = {
      {"price the catalog no longer has",
       {{"items", {line(consultation_, 2, 45000), line(ultrasound_, 1, kUltrasound)}},
        {"paid_amount_uzs", 210000}},
       409,
       "PRICE_CHANGED"},
      {"discount above the line",
       {{"items",
         {line(consultation_, 2, kConsultation, 100001), line(ultrasound_, 1, kUltrasound)}},
        {"paid_amount_uzs", 0},
        {"discount_reason", "Doimiy mijoz"}},
       422,
       "items.0.discount_uzs",
       "clinic_admin"},
      {"a free visit by a receptionist's discount",
       {{"items", {line(consultation_, 2, kConsultation, 100000)}},
        {"doctor_id", nullptr},
        {"add_to_queue", false},
        {"paid_amount_uzs", 0},
        {"discount_reason", "Tanish"}},
       403,
       "FORBIDDEN"},
      {"a small discount without the right",
       {{"items", {line(consultation_, 2, kConsultation, 1), line(ultrasound_, 1, kUltrasound)}},
        {"paid_amount_uzs", 219999},
        {"discount_reason", "Yaxlitlash"}},
       403,
       "FORBIDDEN"},
      {"a discount without a reason",
       {{"items",
         {line(consultation_, 2, kConsultation, 20000), line(ultrasound_, 1, kUltrasound)}},
        {"paid_amount_uzs", 200000}},
       422,
       "discount_reason",
       "clinic_admin"},
      {"a discount with a blank reason",
       {{"items",
         {line(consultation_, 2, kConsultation, 20000), line(ultrasound_, 1, kUltrasound)}},
        {"paid_amount_uzs", 200000},
        {"discount_reason", "  \t "}},
       422,
       "discount_reason",
       "clinic_admin"},
      {"a discount with a two-letter reason",
       {{"items",
         {line(consultation_, 2, kConsultation, 20000), line(ultrasound_, 1, kUltrasound)}},
        {"paid_amount_uzs", 200000},
        {"discount_reason", " ok "}},
       422,
       "discount_reason",
       "clinic_admin"},
      {"a discount with an over-long reason",
       {{"items",
         {line(consultation_, 2, kConsultation, 20000), line(ultrasound_, 1, kUltrasound)}},
        {"paid_amount_uzs", 200000},
        {"discount_reason", std::string(501, 'x')}},
       422,
       "discount_reason",
       "clinic_admin"},
      {"paid and debt short of the total", {{"paid_amount_uzs", 200000}}, 422, "paid_amount_uzs"},
      {"paid and debt above the total", {{"debt_uzs", 1}}, 422, "paid_amount_uzs"},
      {"legs not adding up to paid",
       {{"payments",
         {{{"method", "cash"}, {"amount_uzs", 100000}},
          {{"method", "card"}, {"amount_uzs", 70000}}}}},
       422,
       "payments"},
      {"leg of an unknown method",
       {{"payments",
         {{{"method", "cash"}, {"amount_uzs", 150000}},
          {{"method", "bitcoin"}, {"amount_uzs", 70000}}}}},
       422,
       "payments.1.method"},
      {"debt method with money paid", {{"payment_method", "debt"}}, 422, "paid_amount_uzs"},
      {"unknown method", {{"payment_method", "barter"}}, 422, "payment_method"},
      {"archived service",
       {{"items", {line(archived_, 1, 10000)}}, {"paid_amount_uzs", 10000}},
       422,
       "items.0.service_id"},
      {"quantity 0", {{"items", {line(consultation_, 0, kConsultation)}}}, 422, "items.0.quantity"},
      {"quantity above 1000",
       {{"items", {line(consultation_, 1001, kConsultation)}}},
       422,
       "items.0.quantity"},
      {"fractional amount", {{"paid_amount_uzs", 219999.5}}, 422, "paid_amount_uzs"},
      {"unknown patient",
       {{"patient", {{"id", "00000000-0000-4000-8000-000000000000"}}}},
       422,
       "patient.id"},
      {"new patient without names",
       {{"patient", {{"id", nullptr}, {"phone", "+998901234567"}}}},
       422,
       "patient.last_name"},
      {"unknown doctor", {{"doctor_id", "00000000-0000-4000-8000-000000000000"}}, 422, "doctor_id"},
      {"queue without a doctor", {{"doctor_id", nullptr}}, 422, "doctor_id"},
      {"a shift that is not the open one",
       {{"shift_id", "00000000-0000-4000-8000-000000000000"}},
       409,
       "SHIFT_NOT_OPEN"},
      {"an existing visit",
       {{"existing_appointment_id", "00000000-0000-4000-8000-000000000000"}},
       422,
       "existing_appointment_id"},
      {"unknown QR invoice",
       {{"payment_method", "click"},
        {"provider_reference", "00000000-0000-4000-8000-000000000000"}},
       409,
       "QR_PAYMENT_INVALID"},
      {"QR reference on a cash payment",
       {{"provider_reference", "00000000-0000-4000-8000-000000000000"}},
       409,
       "QR_PAYMENT_INVALID"},
  };
  // Taken once, before all the cases. Every refusal is compared against this same snapshot.
  const Snapshot before = snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json body = desk_body();
    body.merge_patch(c.changes);
    const auto r = as(c.role, verb::post, "/api/v1/reception/checkout", body);
    EXPECT_EQ(r.status, c.status) << r.body;
    // A 422 is checked by its refused field, and every other status by its error code.
    if (c.status != 422)
      EXPECT_EQ(r.body["error"]["code"], c.code_or_field) << r.body;
    else
      EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.code_or_field)) << r.body;
    EXPECT_FALSE(r.body["error"]["message"].get<std::string>().empty());
    EXPECT_EQ(snapshot(), before);
  }
  // The changed price is named with the service and its current price.
  json tampered = desk_body();
  tampered.merge_patch(cases[0].changes);
  const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", tampered);
  EXPECT_EQ(r.body["error"]["message"],
            "“Konsultatsiya” xizmatining narxi o‘zgargan: hozirgi narxi 50 000 so‘m. Savatni "
            "yangilab, qayta urinib ko‘ring");
  EXPECT_EQ(r.body["error"]["details"]["current_price_uzs"], kConsultation);
  // A role without cashier.accept_payment may not take money.
  EXPECT_EQ(as("doctor", verb::post, "/api/v1/reception/checkout", desk_body()).status, 403u);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CheckoutTest, APaidQrInvoicePaysForOneCheckoutOnly) {
  // The QR routes write invoices; here the store gets them directly.
  const std::string clinic =
      as("receptionist", verb::get, "/api/v1/patients/" + patient_).body["clinic_id"];
  const auto invoice = [&](const std::string& id, const std::string& provider,
                           const std::string& status, std::int64_t amount) {
    execute(clinic_->data_dir(),
            "INSERT INTO payment_qr_invoices (id, clinic_id, provider, flow, status, amount_uzs, "
            "created_at, updated_at) VALUES ('" +
                id + "', '" + clinic + "', '" + provider + "', 'merchant_qr', '" + status + "', " +
                std::to_string(amount) +
                ", '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')");
  };
  invoice("qr-paid", "click", "succeeded", 220000);
  invoice("qr-pending", "click", "pending", 220000);
  invoice("qr-short", "click", "succeeded", 219000);
  invoice("qr-payme", "payme", "succeeded", 220000);
  const auto pay = [&](const std::string& reference) {
    json body = desk_body();
    body["payment_method"] = "click";
    body["provider_reference"] = reference;
    return as("receptionist", verb::post, "/api/v1/reception/checkout", body);
  };
  const Snapshot before = snapshot();
  // Refused for three different reasons: the invoice is still pending, it pays 219 000 of the 220
  // 000 total, or it was paid through payme while the checkout names click.
  for (const std::string refused : {"qr-pending", "qr-short", "qr-payme"}) {
    const auto r = pay(refused);
    EXPECT_EQ(r.status, 409u) << refused << r.body;
    EXPECT_EQ(r.body["error"]["code"], "QR_PAYMENT_INVALID");
  }
  EXPECT_EQ(snapshot(), before);

  const auto paid = pay("qr-paid");
  ASSERT_EQ(paid.status, 201u) << paid.body;
  EXPECT_EQ(
      posting_of(paid.body["transaction_id"]),
      (std::map<std::string, std::int64_t>{{"provider:click", 220000}, {"revenue", -220000}}));
  {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare("SELECT used_transaction_id FROM payment_qr_invoices WHERE id = 'qr-paid'");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_text(0), paid.body["transaction_id"]);
  }
  // Taken after the invoice was spent, so the second use is checked against the state the first
  // one left.
  const Snapshot after = snapshot();
  const auto twice = pay("qr-paid");
  EXPECT_EQ(twice.status, 409u) << twice.body;
  EXPECT_EQ(twice.body["error"]["message"], "Bu QR to‘lov allaqachon boshqa qabulga ishlatilgan");
  EXPECT_EQ(snapshot(), after);
}

TEST_F(CheckoutTest, ClosedShiftRefusesPaymentsUntilOneIsOpen) {
  // A cash checkout needs an open shift. Compare the walk-in debt sale, which is accepted without
  // one.
  close_shift();
  const Snapshot before = snapshot();
  const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", desk_body());
  EXPECT_EQ(r.status, 409u) << r.body;
  EXPECT_EQ(r.body["error"]["code"], "NO_OPEN_SHIFT");
  EXPECT_EQ(r.body["error"]["message"], "Smena yopiq. Avval smenani oching.");
  EXPECT_EQ(snapshot(), before);
  shift_ = open_shift();
  EXPECT_EQ(as("receptionist", verb::post, "/api/v1/reception/checkout", desk_body()).status, 201u);
}

TEST_F(CheckoutTest, EachSplitLegIsBookedUnderItsOwnMethod) {
  struct Case {
    std::string name;
    json legs;
    std::string method;  // of the transaction and the posting
    std::int64_t cash, humo, card;
  };
  // Builds one payment leg.
  const auto leg = [](const char* method, std::int64_t amount) {
    return json{{"method", method}, {"amount_uzs", amount}};
  };
  const std::vector<Case> cases = {
      {"only Humo paid, the cash leg left at 0",
       {leg("cash", 0), leg("humo", 100000)},
       "humo",
       0,
       100000,
       0},
      {"Humo alone", {leg("humo", 100000)}, "humo", 0, 100000, 0},
      {"cash and Humo", {leg("cash", 60000), leg("humo", 40000)}, "mixed", 60000, 40000, 0},
      {"two Humo legs", {leg("humo", 30000), leg("humo", 70000)}, "humo", 0, 100000, 0},
      {"card, an empty Humo leg, cash",
       {leg("card", 50000), leg("humo", 0), leg("cash", 50000)},
       "mixed",
       50000,
       0,
       50000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cash on hand is read through the cashier's route, and the drawer account is read through
    // the ledger. Both must move by the cash leg alone.
    const auto on_hand = [] {
      return as("cashier", verb::get, "/api/v1/cashier/cash-on-hand")
          .body["cash_on_hand_uzs"]
          .get<std::int64_t>();
    };
    auto before = balances(clinic_->data_dir());
    const std::int64_t drawer_before = on_hand();
    json body = desk_body();
    // The method button still says cash: the legs decide.
    body["items"] = {line(consultation_, 2, kConsultation)};
    // The two consultations total 100 000, which every case's legs add up to.
    body["paid_amount_uzs"] = 100000;
    body["payments"] = c.legs;
    const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout", body);
    ASSERT_EQ(r.status, 201u) << r.body;
    // The method comes from the legs that carry money. A single method, even when split over two
    // Humo legs, keeps its name; two different methods make "mixed"; legs of 0 are ignored.
    EXPECT_EQ(r.body["payment_method"], c.method);
    EXPECT_EQ(on_hand() - drawer_before, c.cash);
    auto after = balances(clinic_->data_dir());
    EXPECT_EQ(after["drawer:reception"] - before["drawer:reception"], c.cash);
    EXPECT_EQ(after["provider:humo"] - before["provider:humo"], c.humo);
    EXPECT_EQ(after["provider:card"] - before["provider:card"], c.card);
    auto db = open_store(clinic_->data_dir());
    auto s = db.prepare(
        "SELECT t.payment_method, p.method, (SELECT count(*) FROM transaction_payments l WHERE "
        "l.transaction_id = t.id AND l.amount_uzs > 0), (SELECT count(*) FROM "
        "transaction_payments l WHERE l.transaction_id = t.id) FROM transactions t JOIN "
        "ledger_postings p ON p.id = t.posting_id WHERE t.id = ?1");
    s.bind(1, r.body["transaction_id"].get<std::string>());
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_text(0), c.method);
    EXPECT_EQ(s.column_text(1), c.method);
    // Compares the legs with a positive amount against all stored legs. Any leg of 0 that was
    // stored makes the counts differ.
    EXPECT_EQ(s.column_int(2), s.column_int(3)) << "a leg of 0 was stored";
  }
}

TEST_F(CheckoutTest, AnAdministratorsDiscountIsKeptWithItsReasonAndAuthor) {
  json body = desk_body();
  // The two consultations make 100 000, less the 30 000 discount, so the total is 70 000.
  body["items"] = {line(consultation_, 2, kConsultation, 30000)};
  body["paid_amount_uzs"] = 70000;
  // The reason is sent with spaces around it, and both the answer and the row hold it trimmed.
  body["discount_reason"] = "  Doimiy mijoz  ";
  const auto r = as("clinic_admin", verb::post, "/api/v1/reception/checkout", body);
  ASSERT_EQ(r.status, 201u) << r.body;
  EXPECT_EQ(r.body["total_uzs"], 70000);
  EXPECT_EQ(r.body["discount_uzs"], 30000);
  EXPECT_EQ(r.body["discount_reason"], "Doimiy mijoz");
  EXPECT_FALSE(r.body["discount_by_name"].get<std::string>().empty());
  // A reason sent without a discount is not a discount.
  json plain = desk_body();
  plain["discount_reason"] = "Hech narsa";
  const auto p = as("receptionist", verb::post, "/api/v1/reception/checkout", plain);
  ASSERT_EQ(p.status, 201u) << p.body;
  EXPECT_EQ(p.body["discount_uzs"], 0);
  EXPECT_TRUE(p.body["discount_reason"].is_null());

  auto db = open_store(clinic_->data_dir());
  auto s = db.prepare(
      "SELECT discount_uzs, discount_reason, discount_by, discount_by_name FROM transactions "
      "WHERE id = ?1");
  s.bind(1, r.body["transaction_id"].get<std::string>());
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.column_int(0), 30000);
  EXPECT_EQ(s.column_text(1), "Doimiy mijoz");
  // discount_by stores the id of the user who sent the request, and discount_by_name stores the
  // name given in the answer.
  EXPECT_EQ(s.column_text(2), clinic_->user_id("clinic_admin"));
  EXPECT_EQ(s.column_text(3), r.body["discount_by_name"]);
  // Resets the prepared statement so it can run again for the second transaction.
  s.reset();
  s.bind(1, p.body["transaction_id"].get<std::string>());
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.column_int(0), 0);
  EXPECT_TRUE(s.column_is_null(1));
  EXPECT_TRUE(s.column_is_null(2));
}

TEST_F(CheckoutTest, FiftyCheckoutsAtOnceGetDistinctTicketsWithoutGaps) {
  constexpr int kClients = 50;
  // What client n sends: two consultations and an ultrasound less a discount of n·10, paid in
  // cash (n % 3 == 0), in cash with 1 000 by Payme (n % 3 == 1), or in cash but 5 000 owed
  // (n % 3 == 2). The expected ledger is booked from these bodies alone.
  const auto body_of = [](int n) {
    json body = desk_body();
    const std::int64_t total = 220000 - n * 10;
    body["items"][1]["discount_uzs"] = n * 10;
    body["discount_reason"] = "Doimiy mijoz";
    body["paid_amount_uzs"] = n % 3 == 2 ? total - 5000 : total;
    body["debt_uzs"] = n % 3 == 2 ? 5000 : 0;
    if (n % 3 == 1)
      body["payments"] = {{{"method", "cash"}, {"amount_uzs", total - 1000}},
                          {{"method", "payme"}, {"amount_uzs", 1000}}};
    return body;
  };
  const std::string clinic_id =
      as("receptionist", verb::get, "/api/v1/patients/" + patient_).body["clinic_id"];
  const Snapshot before = snapshot();
  // The model starts from the ledger as it stands before the run. It is then given the fifty
  // checkouts, so the book it holds is what the store must match afterwards.
  LedgerModel model(ledger_book(clinic_->data_dir(), clinic_id));
  std::int64_t cash_sent = 0;
  for (int n = 0; n < kClients; ++n) {
    const json body = body_of(n);
    const std::int64_t total = 220000 - n * 10;
    std::vector<Leg> legs;
    if (body.contains("payments"))
      for (const auto& leg : body["payments"])
        legs.emplace_back(leg["method"].get<std::string>(), leg["amount_uzs"].get<std::int64_t>());
    else
      legs = {{"cash", body["paid_amount_uzs"].get<std::int64_t>()}};
    model.checkout(patient_, total, legs, body["debt_uzs"].get<std::int64_t>());
    for (const auto& [method, amount] : legs)
      cash_sent += method == "cash" ? amount : 0;
  }

  std::mutex lock;
  std::vector<json> answers;
  std::vector<std::thread> clients;
  for (int n = 0; n < kClients; ++n)
    clients.emplace_back([&, n] {
      const auto r =
          call(port(), verb::post, "/api/v1/reception/checkout", body_of(n), token("clinic_admin"));
      std::lock_guard g(lock);
      // A failure is kept as a marked entry instead of being dropped, so the check below reports
      // its body.
      answers.push_back(r.status == 201u ? r.body : json{{"failed", r.body}});
    });
  for (auto& t : clients)
    t.join();

  std::set<std::string> tickets;
  std::set<std::int64_t> seqs;
  for (const auto& a : answers) {
    ASSERT_FALSE(a.contains("failed")) << a;
    tickets.insert(a["ticket_no"].get<std::string>());
  }
  {
    auto c = open_store(clinic_->data_dir());
    for (const auto& a : answers) {
      // The store's queue number and ticket are read for each answer, because the answers
      // themselves carry no number.
      auto s = c.prepare("SELECT queue_seq, ticket_no FROM queues WHERE id = ?1");
      s.bind(1, a["queue_id"].get<std::string>());
      ASSERT_TRUE(s.step());
      EXPECT_EQ(s.column_text(1), a["ticket_no"]);
      seqs.insert(s.column_int(0));
    }
  }
  EXPECT_EQ(tickets.size(), std::size_t{kClients});
  ASSERT_EQ(seqs.size(), std::size_t{kClients});
  // The fifty numbers follow the ones the day had already issued, without a gap.
  EXPECT_EQ(*seqs.begin(), before.counters + 1);
  EXPECT_EQ(*seqs.rbegin(), before.counters + kClients);
  // Every account of the ledger moved by exactly what the fifty bodies paid and owed.
  EXPECT_EQ(book_difference(model.book(), ledger_book(clinic_->data_dir(), clinic_id)), "");
  const Snapshot after = snapshot();
  EXPECT_EQ(after.expected_cash - before.expected_cash, cash_sent);
  EXPECT_EQ(after.transactions - before.transactions, kClients);
  EXPECT_EQ(after.postings - before.postings, kClients);
  EXPECT_EQ(unbalanced_postings(clinic_->data_dir()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tulpor::testing::clinic
