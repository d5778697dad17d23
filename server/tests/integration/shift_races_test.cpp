// What a cash desk meets when several desks work at once, against the real binary: desks opening
// the same register together (one shift, the others refused, nothing booked for them),
// checkouts and cash debt payments in flight while the shift closes (each lands in the shift
// before the close and counts in its figures, or is refused and changes nothing), and the PIN pass
// bound to its shift and its sign-in session, used once even by requests sent together.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

constexpr std::int64_t kPrice = 15000;

// Runs fn(0) ... fn(n - 1) on n threads released at the same moment.
void together(int n, const std::function<void(int)>& fn) {
  std::latch start(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      fn(i);
    });
  for (auto& t : threads)
    t.join();
}

class ShiftRacesTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    duty_ = make_operator(*clinic_, "Zarina Qodirova", "8642");
    patient_ = make_patient(*clinic_, "Poyga Bemor");
    const auto service = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                            {{"name_i18n", {{"uz-Latn", "Qon tahlili"}}}, {"price_uzs", kPrice}});
    ASSERT_EQ(service.status, 201u) << service.body;
    service_ = service.body["id"];
    const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
    ASSERT_FALSE(doctors.body.empty()) << doctors.body;
    doctor_ = doctors.body[0]["id"];
  }

  // One number from the server's store.
  static std::int64_t scalar(const std::string& sql) {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare(sql);
    s.step();
    return s.column_is_null(0) ? 0 : s.column_int(0);
  }
  static std::int64_t drawer(const std::string& register_) {
    return balances(clinic_->data_dir())["drawer:" + register_];
  }

  static std::string open(const std::string& role, std::int64_t opening,
                          const std::string& register_ = "reception") {
    const auto r = as(role, verb::post, "/api/v1/shifts/open",
                      {{"operator_id", duty_},
                       {"pin", "8642"},
                       {"opening_cash_uzs", opening},
                       {"register", register_}});
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  static json close(const std::string& shift) {
    const auto expected = as("cashier", verb::get, "/api/v1/shifts/" + shift + "/expected-cash");
    const auto r = as("cashier", verb::patch, "/api/v1/shifts/" + shift + "/close",
                      {{"actual_cash_uzs", expected.body["expected_cash_uzs"]}});
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
  static json checkout_body(std::int64_t quantity) {
    return {{"patient", {{"id", patient_}}},
            {"doctor_id", doctor_},
            {"items",
             {{{"service_id", service_},
               {"quantity", quantity},
               {"unit_price_uzs", kPrice},
               {"discount_uzs", 0}}}},
            {"payment_method", "cash"},
            {"paid_amount_uzs", quantity * kPrice},
            {"debt_uzs", 0},
            {"add_to_queue", true}};
  }
  static void pay_cash(std::int64_t amount) {
    const auto r =
        as("cashier", verb::post, "/api/v1/cashier/debt-payment",
           {{"patient_id", patient_}, {"amount_uzs", amount}, {"payment_method", "cash"}});
    EXPECT_EQ(r.status, 201u) << r.body;
  }

  static inline std::string duty_, patient_, service_, doctor_;
};

TEST_F(ShiftRacesTest, DesksOpeningOneRegisterTogetherOpenOneShiftAndTheOthersAreRefused) {
  const std::vector<std::string> desks = {"cashier", "receptionist", "clinic_admin",
                                          "clinic_owner"};
  // Each open proves the PIN (a deliberately slow hash): a few desks, twice, keep the test short.
  constexpr int kDesks = 6;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto shifts_before = scalar("SELECT count(*) FROM shifts");
    const auto entries_before = all_entries(clinic_->data_dir()).size();
    const std::int64_t book = drawer("inpatient");
    // Each desk states another amount: whatever a refused desk would have booked shows.
    const auto opening = [&](int desk) { return 10000 * (desk + 1) + round; };
    std::vector<Reply> replies(kDesks);
    together(kDesks, [&](int i) {
      replies[i] = as(desks[i % desks.size()], verb::post, "/api/v1/shifts/open",
                      {{"operator_id", duty_},
                       {"pin", "8642"},
                       {"opening_cash_uzs", opening(i)},
                       {"register", "inpatient"}});
    });

    int winner = -1;
    for (int i = 0; i < kDesks; ++i) {
      if (replies[i].status == 201u) {
        EXPECT_EQ(winner, -1) << "a second shift opened: " << replies[i].body;
        winner = i;
        continue;
      }
      EXPECT_EQ(replies[i].status, 409u) << replies[i].body;
      EXPECT_EQ(replies[i].body["error"]["code"], "SHIFT_ALREADY_OPEN");
      const std::string message = replies[i].body["error"]["message"];
      EXPECT_TRUE(message.starts_with("Smena allaqachon ochiq: Zarina Qodirova (")) << message;
      EXPECT_TRUE(message.ends_with(" dan beri). Avval uni yoping")) << message;
    }
    ASSERT_NE(winner, -1);
    const std::string id = replies[winner].body["id"];

    // One shift more, the one answered; its drawer holds what its desk stated; only its opening
    // difference was booked.
    EXPECT_EQ(scalar("SELECT count(*) FROM shifts"), shifts_before + 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM shifts WHERE register = 'inpatient' AND status = "
                     "'open'"),
              1);
    const auto active = as("cashier", verb::get, "/api/v1/shifts/active?register=inpatient");
    EXPECT_EQ(active.body["id"], id);
    EXPECT_EQ(active.body["opening_cash_uzs"], opening(winner));
    EXPECT_EQ(drawer("inpatient"), opening(winner));
    EXPECT_EQ(all_entries(clinic_->data_dir()).size(),
              entries_before + (opening(winner) == book ? 0 : 2));
    EXPECT_TRUE(unbalanced_postings(clinic_->data_dir()).empty());
    close(id);
  }
}

TEST_F(ShiftRacesTest, CheckoutsAndPaymentsRacingTheCloseLandBeforeItOrChangeNothing) {
  const std::string shift = open("receptionist", 50000);
  const auto transactions_before = scalar("SELECT count(*) FROM transactions");
  const auto payments_before =
      scalar("SELECT count(*) FROM ledger_postings WHERE kind = 'payment'");
  const auto queues_before = scalar("SELECT count(*) FROM queues");
  const auto appointments_before = scalar("SELECT count(*) FROM appointments");

  // Desks of even number check patients out (and queue them); odd ones take cash debt payments.
  constexpr int kDesks = 6, kEach = 6;
  const std::vector<std::string> desks = {"cashier", "receptionist", "clinic_admin"};
  struct Sent {
    bool checkout;
    std::int64_t amount;
    Reply reply;
  };
  std::mutex lock;
  std::vector<Sent> replies;
  std::atomic<int> landed{0}, finished{0};
  Reply closed{};
  together(kDesks + 1, [&](int i) {
    if (i == kDesks) {
      // The closing desk counts once some checkouts are in, while the others are in flight.
      while (landed.load() < kDesks && finished.load() < kDesks)
        std::this_thread::yield();
      closed = as("cashier", verb::patch, "/api/v1/shifts/" + shift + "/close",
                  {{"actual_cash_uzs", 0}, {"closing_notes", "Kassa bo'shatildi"}});
      return;
    }
    for (int k = 0; k < kEach; ++k) {
      const std::int64_t quantity = 1 + (i * kEach + k) % 3;
      const bool checkout = i % 2 == 0;
      const std::string& desk = desks[i % desks.size()];
      const auto r =
          checkout ? as(desk, verb::post, "/api/v1/reception/checkout", checkout_body(quantity))
                   : as(desk, verb::post, "/api/v1/cashier/debt-payment",
                        {{"patient_id", patient_},
                         {"amount_uzs", quantity * kPrice},
                         {"payment_method", "cash"}});
      if (r.status == 201u)
        ++landed;
      std::lock_guard g(lock);
      replies.push_back({checkout, quantity * kPrice, r});
    }
    ++finished;
  });
  ASSERT_EQ(closed.status, 200u) << closed.body;

  std::int64_t landed_cash = 0, landed_count = 0, landed_checkouts = 0, refused = 0;
  for (const auto& [checkout, amount, r] : replies) {
    if (r.status == 201u) {
      if (checkout) {
        EXPECT_EQ(r.body["shift_id"], shift) << r.body;
        EXPECT_EQ(r.body["paid_uzs"], amount);
        ++landed_checkouts;
      } else {
        EXPECT_EQ(scalar("SELECT count(*) FROM ledger_postings WHERE id = '" +
                         r.body["id"].get<std::string>() + "' AND shift_id = '" + shift + "'"),
                  1)
            << r.body;
      }
      landed_cash += amount;
      ++landed_count;
      continue;
    }
    ++refused;
    EXPECT_EQ(r.status, 409u) << r.body;
    EXPECT_EQ(r.body["error"]["code"], "NO_OPEN_SHIFT") << r.body;
    EXPECT_EQ(r.body["error"]["message"],
              checkout ? "Smena yopiq. Avval smenani oching."
                       : "Smena yopiq. Naqd pul bilan ishlash uchun avval smenani oching");
  }
  EXPECT_EQ(landed_count + refused, kDesks * kEach);
  RecordProperty("landed", static_cast<int>(landed_count));
  RecordProperty("refused", static_cast<int>(refused));

  // The close counted exactly what landed before it.
  EXPECT_EQ(closed.body["expected_cash_uzs"], 50000 + landed_cash) << closed.body;
  EXPECT_EQ(closed.body["cash_diff_uzs"], -(50000 + landed_cash));
  // A refused call left no row: every transaction, visit, queue entry and payment that exists
  // landed in the shift, none after its close.
  const std::string of_shift = "shift_id = '" + shift + "'";
  EXPECT_EQ(scalar("SELECT count(*) FROM transactions"), transactions_before + landed_checkouts);
  EXPECT_EQ(scalar("SELECT count(*) FROM transactions WHERE " + of_shift), landed_checkouts);
  EXPECT_EQ(scalar("SELECT count(*) FROM queues"), queues_before + landed_checkouts);
  EXPECT_EQ(scalar("SELECT count(*) FROM appointments"), appointments_before + landed_checkouts);
  EXPECT_EQ(scalar("SELECT count(*) FROM ledger_postings WHERE kind = 'payment'"),
            payments_before + landed_count);
  EXPECT_EQ(scalar("SELECT count(*) FROM ledger_postings p, shifts s WHERE p." + of_shift +
                   " AND s.id = p.shift_id AND p.kind = 'payment' AND p.created_at > s.closed_at"),
            0);
  // The shift's figures are its ledger rows: the drawer entries booked to it.
  EXPECT_EQ(scalar("SELECT sum(e.amount_uzs) FROM ledger_entries e JOIN ledger_postings p ON "
                   "p.id = e.posting_id WHERE p." +
                   of_shift + " AND p.kind = 'payment' AND e.account = 'drawer:reception'"),
            landed_cash);
  EXPECT_EQ(scalar("SELECT expected_cash_uzs FROM shifts WHERE id = '" + shift + "'"),
            50000 + landed_cash);
  const auto figures = as("cashier", verb::get, "/api/v1/shifts/" + shift + "/expected-cash").body;
  EXPECT_EQ(figures["expected_cash_uzs"], 50000 + landed_cash) << figures;
  EXPECT_EQ(figures["cash_in_uzs"], landed_cash) << figures;
  EXPECT_EQ(figures["opening_cash_uzs"].get<std::int64_t>() +
                figures["cash_in_uzs"].get<std::int64_t>() -
                figures["cash_out_uzs"].get<std::int64_t>() -
                figures["encashed_uzs"].get<std::int64_t>() +
                figures["adjustments_uzs"].get<std::int64_t>(),
            50000 + landed_cash)
      << figures;
  const auto recent = as("cashier", verb::get, "/api/v1/shifts/recent-closed?limit=1").body;
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0]["id"], shift);
  EXPECT_EQ(recent[0]["expected_cash_uzs"], 50000 + landed_cash);
  // The drawer holds what was counted.
  EXPECT_EQ(drawer("reception"), 0);
  EXPECT_TRUE(as("cashier", verb::get, "/api/v1/shifts/active").body.is_null());
  EXPECT_TRUE(unbalanced_postings(clinic_->data_dir()).empty());
}

TEST_F(ShiftRacesTest, APinPassServesOnlyItsShiftAndSessionAndOnlyOnce) {
  const json encash = {{"amount_uzs", 10000}, {"destination", "Seyf"}};
  const auto encash_as = [&](const std::string& bearer) {
    return call(port(), verb::post, "/api/v1/cashier/encash", encash, bearer);
  };
  const auto verify_as = [&](const std::string& bearer) {
    return call(port(), verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "8642"}}, bearer);
  };
  // The cashier's account signed in a second time: another session, as on a second desk.
  std::string second_desk;
  for (const auto& a : clinic_->accounts_file())
    if (a.value("role", "") == "cashier" && a.contains("email")) {
      const auto s = call(port(), verb::post, "/auth/v1/token?grant_type=password",
                          {{"email", a["email"]}, {"password", a["password"]}}, {});
      ASSERT_EQ(s.status, 200u) << s.body;
      second_desk = s.body["access_token"];
    }
  const std::string& first_desk = token("cashier");

  // A pass for shift A lives its minute on the server's clock.
  const std::string a = open("cashier", 0);
  pay_cash(300000);
  const auto granted = verify_as(first_desk);
  ASSERT_EQ(granted.status, 200u) << granted.body;
  EXPECT_EQ(granted.body["expires_in_seconds"], 60);
  // Both moments as stored (ISO-8601 UTC text with milliseconds), 60 000 ms apart.
  const auto ms_of = [](const std::string& column, const std::string& shift) {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare("SELECT " + column + " FROM shift_pin_passes WHERE shift_id = ?1");
    s.bind(1, shift);
    EXPECT_TRUE(s.step());
    std::tm tm{};
    int ms = 0;
    EXPECT_EQ(std::sscanf(s.column_text(0).c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &tm.tm_year,
                          &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms),
              7);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&tm)) * 1000 + ms;
  };
  EXPECT_EQ(ms_of("expires_at", a) - ms_of("created_at", a), 60000);

  // Shift A closes before the pass is used; the pass does not serve shift B.
  close(a);
  const std::string b = open("cashier", 0);
  pay_cash(300000);
  const auto stale = encash_as(first_desk);
  EXPECT_EQ(stale.status, 403u) << stale.body;
  EXPECT_EQ(stale.body["error"]["code"], "PIN_REQUIRED");

  // A pass of one desk's session does not serve another session of the same account.
  ASSERT_EQ(verify_as(first_desk).status, 200u);
  const auto other_desk = encash_as(second_desk);
  EXPECT_EQ(other_desk.status, 403u) << other_desk.body;
  EXPECT_EQ(other_desk.body["error"]["code"], "PIN_REQUIRED");

  // The pass is still unused: of several encashments sent together on it, exactly one is done.
  const std::int64_t before = drawer("reception");
  constexpr int kTogether = 6;
  std::vector<Reply> replies(kTogether);
  together(kTogether, [&](int i) { replies[i] = encash_as(first_desk); });
  int done = 0;
  for (const auto& r : replies) {
    if (r.status == 200u) {
      ++done;
      continue;
    }
    EXPECT_EQ(r.status, 403u) << r.body;
    EXPECT_EQ(r.body["error"]["code"], "PIN_REQUIRED");
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(drawer("reception"), before - 10000);
  EXPECT_EQ(scalar("SELECT count(*) FROM ledger_postings WHERE kind = 'encashment' AND shift_id "
                   "= '" +
                   b + "'"),
            1);
  close(b);
}

}  // namespace
}  // namespace tulpor::testing::clinic
