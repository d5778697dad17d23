// Write functions run again after a lost race give the right answer and leave nothing behind.
// The server runs with TULPOR_STORE_RETRY_DRILL=1: the first commit of every store write is
// rolled back as if a concurrent transaction had won, so every write function runs twice and only
// its second run counts, on SQLite as on PostgreSQL. A function that changed anything outside
// its transaction (a file, the caller's variables) shows it here.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "demo_clinic.h"
#include "ledger_book.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class RetryDrillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    server_ = std::make_unique<ServerProcess>(data(), std::vector<std::string>{"--demo"},
                                              Environment{{"TULPOR_STORE_RETRY_DRILL", "1"}});
    accounts_ = json::parse(read_text(data() / "demo-accounts.json"));
    for (const auto& a : accounts_) {
      if (!a.contains("email") || tokens_.count(a["role"].get<std::string>()))
        continue;
      const auto s = call(port(), verb::post, "/auth/v1/token?grant_type=password",
                          {{"email", a["email"]}, {"password", a["password"]}}, {});
      ASSERT_EQ(s.status, 200u) << a["email"] << " " << s.body;
      tokens_[a["role"].get<std::string>()] = s.body["access_token"].get<std::string>();
    }
  }
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
  }
  static std::filesystem::path data() { return dir_->path() / "data"; }
  static std::uint16_t port() { return server_->port(); }
  static Reply as(const std::string& role, verb method, const std::string& target,
                  const json& body = nullptr) {
    return call(port(), method, target, body, tokens_.at(role));
  }
  // Opens `register_` as `role` with the PIN the accounts file keeps for operator `name`.
  static Reply open_shift(const std::string& role, const std::string& register_, const json& name) {
    std::string id, pin;
    const Reply listed = as("cashier", verb::get, "/api/v1/shift-operators");
    for (const auto& row : listed.body)
      if (row["full_name"] == name)
        id = row["id"].get<std::string>();
    for (const auto& entry : accounts_)
      if (entry.value("operator", "") == name)
        pin = entry["pin"].get<std::string>();
    return as(role, verb::post, "/api/v1/shifts/open?register=" + register_,
              {{"operator_id", id}, {"pin", pin}, {"opening_cash_uzs", 0}});
  }
  static std::string scalar(const std::string& sql, const std::string& bind = {}) {
    auto c = open_store(data());
    auto s = c.prepare(sql);
    if (!bind.empty())
      s.bind(1, bind);
    return s.step() ? s.column_text(0) : "";
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<ServerProcess> server_;
  static inline json accounts_;
  static inline std::map<std::string, std::string> tokens_;
};

// The demo clinic's transaction ran twice: one clinic, its two desk operators once each in the
// file, and the PINs the file keeps are the ones the store checks.
TEST_F(RetryDrillTest, TheDemoClinicIsMadeOnceAndItsFileHoldsTheStoredPins) {
  json operators = json::array();
  std::size_t sign_ins = 0;
  for (const auto& entry : accounts_)
    entry.contains("operator") ? operators.push_back(entry) : void(++sign_ins);
  EXPECT_EQ(sign_ins, 12u) << accounts_;
  ASSERT_EQ(operators.size(), 2u) << accounts_;
  EXPECT_EQ(scalar("SELECT count(*) FROM clinics"), "1");
  EXPECT_EQ(scalar("SELECT count(*) FROM users"), "12");
  EXPECT_EQ(scalar("SELECT count(*) FROM shift_operators"), "2");

  const auto listed = as("cashier", verb::get, "/api/v1/shift-operators");
  ASSERT_EQ(listed.status, 200u) << listed.body;
  ASSERT_EQ(listed.body.size(), 2u) << listed.body;
  // Each PIN of the file opens a shift (a register each), no wrong attempt counted.
  const auto first = open_shift("cashier", "reception", operators[0]["operator"]);
  EXPECT_EQ(first.status, 201u) << first.body;
  const auto second = open_shift("receptionist", "inpatient", operators[1]["operator"]);
  EXPECT_EQ(second.status, 201u) << second.body;
  EXPECT_EQ(scalar("SELECT count(*) FROM shifts WHERE status = 'open'"), "2");
  EXPECT_EQ(scalar("SELECT coalesce(sum(failed_pin_attempts), 0) FROM shift_operators"), "0");
}

// An invoice read past its expiry is stored as expired, and the answer says what is stored.
TEST_F(RetryDrillTest, AnInvoicePastItsExpiryIsStoredExpired) {
  const auto made = as("cashier", verb::post, "/api/v1/payment-qr",
                       {{"provider", "click"}, {"amount_uzs", 90000}, {"expires_in_sec", 1}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string id = made.body["id"];
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto status = as("cashier", verb::get, "/api/v1/payment-qr/" + id + "/status");
  ASSERT_EQ(status.status, 200u) << status.body;
  EXPECT_EQ(status.body["status"], "expired");
  EXPECT_EQ(scalar("SELECT status FROM payment_qr_invoices WHERE id = ?", id), "expired");
  // Cancelling it now changes nothing and says so.
  const auto cancel = as("cashier", verb::post, "/api/v1/payment-qr/" + id + "/cancel");
  EXPECT_EQ(cancel.body["status"], "expired") << cancel.body;
  EXPECT_EQ(scalar("SELECT status FROM payment_qr_invoices WHERE id = ?", id), "expired");
}

// A wrong PIN and a wrong customer pass code are counted once each although their write ran
// twice, and the verdict answered is the one of the run that committed.
TEST_F(RetryDrillTest, AWrongPinAndAWrongPassCodeCountOnce) {
  json duty;
  std::string pin;
  for (const auto& entry : accounts_)
    if (entry.contains("operator") && duty.is_null()) {
      duty = entry["operator"];
      pin = entry["pin"].get<std::string>();
    }
  ASSERT_EQ(open_shift("cashier", "reception", duty).status, 201u);
  const std::string wrong = pin == "0000" ? "1111" : "0000";
  const auto refused =
      as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", wrong}});
  EXPECT_EQ(refused.status, 403u) << refused.body;
  EXPECT_EQ(refused.body["error"]["details"]["attempts_left"], 4) << refused.body;
  EXPECT_EQ(scalar("SELECT max(failed_pin_attempts) FROM shift_operators"), "1");
  const auto passed = as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", pin}});
  EXPECT_EQ(passed.status, 200u) << passed.body;
  EXPECT_EQ(scalar("SELECT count(*) FROM shift_pin_passes"), "1");

  const auto made = as("cashier", verb::post, "/api/v1/payment-qr",
                       {{"provider", "payme"}, {"amount_uzs", 5000}, {"flow", "customer_scan"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string id = made.body["id"];
  const std::string code = scalar("SELECT pass_code FROM payment_qr_invoices WHERE id = ?", id);
  const auto miss = as("cashier", verb::post, "/api/v1/payment-qr/" + id + "/verify-pass",
                       {{"customer_token", code == "9999" ? "8888" : "9999"}});
  EXPECT_EQ(miss.body["status"], "pending") << miss.body;
  EXPECT_EQ(miss.body["attempts_left"], 4) << miss.body;
  EXPECT_EQ(scalar("SELECT pass_attempts FROM payment_qr_invoices WHERE id = ?", id), "1");
  const auto paid = as("cashier", verb::post, "/api/v1/payment-qr/" + id + "/verify-pass",
                       {{"customer_token", code}});
  EXPECT_EQ(paid.body["status"], "succeeded") << paid.body;
  EXPECT_EQ(scalar("SELECT status FROM payment_qr_invoices WHERE id = ?", id), "succeeded");
}

// Checkouts (ticket counter, ledger posting, visit and queue row in one transaction) run twice
// each: every answer names what is stored, tickets follow one another, the ledger is exact.
TEST_F(RetryDrillTest, CheckoutsKeepTheirTicketsAndAnExactLedger) {
  json cashier_operator;
  for (const auto& entry : accounts_)
    if (entry.contains("operator") && cashier_operator.is_null())
      cashier_operator = entry["operator"];
  const auto shift = open_shift("cashier", "reception", cashier_operator);
  ASSERT_EQ(shift.status, 201u) << shift.body;
  const auto services = as("receptionist", verb::get, "/api/v1/services");
  const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
  ASSERT_FALSE(doctors.body.empty());
  json service;
  for (const auto& s : services.body)
    if (s["price_uzs"].get<std::int64_t>() > 0)
      service = s;
  ASSERT_FALSE(service.is_null()) << services.body;
  const std::int64_t price = service["price_uzs"];
  const auto patient = as("receptionist", verb::post, "/api/v1/patients",
                          {{"last_name", "Takroriy"}, {"first_name", "Bemor"}});
  ASSERT_EQ(patient.status, 201u) << patient.body;
  const std::string clinic_id = patient.body["clinic_id"];

  LedgerModel model(ledger_book(data(), clinic_id));
  std::set<std::string> tickets;
  for (int n = 0; n < 3; ++n) {
    const std::int64_t owed = n == 2 ? price : 0;
    const auto r = as("receptionist", verb::post, "/api/v1/reception/checkout",
                      {{"patient", {{"id", patient.body["id"]}}},
                       {"doctor_id", doctors.body[0]["id"]},
                       {"items",
                        {{{"service_id", service["id"]},
                          {"quantity", 2},
                          {"unit_price_uzs", price},
                          {"discount_uzs", 0}}}},
                       {"payment_method", "cash"},
                       {"paid_amount_uzs", 2 * price - owed},
                       {"debt_uzs", owed},
                       {"add_to_queue", true}});
    ASSERT_EQ(r.status, 201u) << r.body;
    model.checkout(patient.body["id"].get<std::string>(), 2 * price, {{"cash", 2 * price - owed}},
                   owed);
    tickets.insert(r.body["ticket_no"].get<std::string>());
    EXPECT_EQ(
        scalar("SELECT ticket_no FROM queues WHERE id = ?", r.body["queue_id"].get<std::string>()),
        r.body["ticket_no"]);
    EXPECT_EQ(scalar("SELECT count(*) FROM transactions WHERE id = ?",
                     r.body["transaction_id"].get<std::string>()),
              "1");
  }
  EXPECT_EQ(tickets.size(), 3u);
  EXPECT_EQ(scalar("SELECT count(*) FROM transactions"), "3");
  EXPECT_EQ(scalar("SELECT count(*) FROM queues"), "3");
  EXPECT_EQ(scalar("SELECT max(queue_seq) FROM queues"), "3");
  EXPECT_EQ(book_difference(model.book(), ledger_book(data(), clinic_id)), "");
  EXPECT_EQ(unbalanced_postings(data()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tulpor::testing::clinic
