// The ledger's laws under random sequences of money operations against the real binary: open
// (the stated opening cash is what the drawer holds; a difference from its books is booked),
// cash and card debt payments, cash corrections, encashment to the safe or the bank (with its
// PIN pass), manual deposits with edits and removals, closing with and without a difference,
// reopening. A model
// kept by the test predicts every figure; after each step the server's figures must equal it,
// every posting must sum to zero, balances recomputed from the entries must equal the reported
// ones, and no entry may have changed or gone. Seeds are fixed (TULPOR_LEDGER_SEED runs one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "db/sqlite.h"
#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

struct Model {
  bool open = false;
  std::string shift_id;
  std::int64_t drawer = 0;        // cash on hand
  std::int64_t opening = 0;       // the open shift's stated opening cash
  std::int64_t opening_diff = 0;  // stated − the drawer's books at opening
  std::int64_t expected = 0;      // expected cash of the open shift
  std::int64_t safe = 0;
  std::int64_t debt = 0;                         // the patient's debt
  std::map<std::string, std::int64_t> deposits;  // live manual deposits
};

class LedgerPropertyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clinic_ = std::make_unique<DemoClinic>();
    duty_ = make_operator(*clinic_, "Gulnora Xasanova", "8642");
    patient_ = make_patient(*clinic_, "Timur Abdullayev");
  }
  static void TearDownTestSuite() { clinic_.reset(); }
  static Reply as(const std::string& role, verb method, const std::string& target,
                  const json& body = nullptr) {
    return clinic_->as(role, method, target, body);
  }
  static std::filesystem::path db() { return store_file(clinic_->data_dir()); }

  // A debt as the checkout will book it (not an operation of this group yet).
  static void seed_debt(std::int64_t amount) {
    const std::string posting = "debt-seed-" + std::to_string(++seeded_);
    execute(db(),
            "INSERT INTO ledger_postings (id, clinic_id, register, kind, method, created_at) "
            "SELECT '" +
                posting +
                "', clinic_id, 'reception', 'payment', 'debt', "
                "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') FROM patients WHERE id = '" +
                patient_ +
                "'; INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs) "
                "SELECT '" +
                posting + "', clinic_id, 'patient_debt:" + patient_ + "', " +
                std::to_string(amount) + " FROM patients WHERE id = '" + patient_ +
                "'; INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs) "
                "SELECT '" +
                posting + "', clinic_id, 'revenue', " + std::to_string(-amount) +
                " FROM patients WHERE id = '" + patient_ + "'");
  }

  // The model at the start of a sequence, from the server's own figures.
  static Model current() {
    Model m;
    const auto active = as("cashier", verb::get, "/api/v1/shifts/active");
    if (!active.body.is_null()) {
      const std::string id = active.body["id"];
      const auto e = as("cashier", verb::get, "/api/v1/shifts/" + id + "/expected-cash");
      const std::int64_t expected = e.body["expected_cash_uzs"];
      json body = {{"actual_cash_uzs", std::max<std::int64_t>(0, expected)}};
      if (expected < 0)
        body["closing_notes"] = "Kamomad";
      EXPECT_EQ(as("cashier", verb::patch, "/api/v1/shifts/" + id + "/close", body).status, 200u);
    }
    m.drawer = as("cashier", verb::get, "/api/v1/cashier/cash-on-hand").body["cash_on_hand_uzs"];
    m.safe = as("cashier", verb::get, "/api/v1/cashier/safe-balance").body["safe_balance_uzs"];
    m.debt = debt_now();
    return m;
  }
  static std::int64_t debt_now() {
    for (const auto& d : as("cashier", verb::get, "/api/v1/cashier/debtors").body)
      if (d["id"] == patient_)
        return d["debt_uzs"];
    return 0;
  }

  static void step(Model& m, std::mt19937_64& rng) {
    const auto pick = [&](std::int64_t lo, std::int64_t hi) {
      return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    switch (pick(0, 10)) {
      case 0: {  // open (or a refused second open)
        const std::int64_t opening = pick(0, 20) * 5000;
        const auto r = as("cashier", verb::post, "/api/v1/shifts/open",
                          {{"operator_id", duty_}, {"pin", "8642"}, {"opening_cash_uzs", opening}});
        if (m.open) {
          EXPECT_EQ(r.status, 409u) << r.body;
        } else {
          ASSERT_EQ(r.status, 201u) << r.body;
          m = Model{true,    r.body["id"], opening, opening,   opening - m.drawer,
                    opening, m.safe,       m.debt,  m.deposits};
        }
        break;
      }
      case 1:
      case 2:
      case 3: {  // a debt payment in cash or by card
        const bool cash = pick(0, 3) != 0;
        const std::int64_t amount = pick(1, 60) * 1000;
        const auto r = as("cashier", verb::post, "/api/v1/cashier/debt-payment",
                          {{"patient_id", patient_},
                           {"amount_uzs", amount},
                           {"payment_method", cash ? "cash" : "card"}});
        if (cash && !m.open) {
          EXPECT_EQ(r.status, 409u) << r.body;
          break;
        }
        ASSERT_EQ(r.status, 201u) << r.body;
        m.debt -= std::min(m.debt, amount);
        if (cash)
          m.drawer += amount, m.expected += amount;
        break;
      }
      case 4:
      case 5: {  // encashment to the safe or the bank, sometimes more than there is
        if (!m.open)
          break;
        ASSERT_EQ(
            as("cashier", verb::post, "/api/v1/shifts/active/verify-pin", {{"pin", "8642"}}).status,
            200u);
        const std::int64_t room = m.drawer;
        const std::int64_t amount = pick(1, std::max<std::int64_t>(0, room) / 1000 + 3) * 1000;
        const bool to_safe = pick(0, 1) == 0;
        const auto r = as("cashier", verb::post, "/api/v1/cashier/encash",
                          {{"amount_uzs", amount}, {"destination", to_safe ? "Seyf" : "Bank"}});
        if (amount > room) {
          EXPECT_EQ(r.status, 422u) << r.body;
          break;
        }
        ASSERT_EQ(r.status, 200u) << r.body;
        m.drawer -= amount;
        m.expected -= amount;
        if (to_safe)
          m.safe += amount;
        break;
      }
      case 6: {  // a manual deposit
        const std::int64_t amount = pick(1, 100) * 1000;
        const auto r = as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                          {{"amount_uzs", amount}, {"reason", "Egasidan qo'shildi"}});
        ASSERT_EQ(r.status, 201u) << r.body;
        m.deposits[r.body["id"]] = amount;
        m.safe += amount;
        break;
      }
      case 7: {  // edit or remove a live deposit
        if (m.deposits.empty())
          break;
        auto it = std::next(m.deposits.begin(),
                            pick(0, static_cast<std::int64_t>(m.deposits.size()) - 1));
        const std::string path = "/api/v1/cashier/safe-deposit/" + it->first;
        if (pick(0, 1) == 0) {
          const std::int64_t amount = pick(1, 100) * 1000;
          ASSERT_EQ(as("clinic_owner", verb::patch, path, {{"amount_uzs", amount}}).status, 200u);
          m.safe += amount - it->second;
          it->second = amount;
        } else {
          ASSERT_EQ(as("clinic_owner", verb::delete_, path).status, 200u);
          m.safe -= it->second;
          m.deposits.erase(it);
        }
        break;
      }
      case 8:
      case 10: {  // close, counted as expected or with a difference
        if (!m.open)
          break;
        const std::int64_t diff = std::vector<std::int64_t>{0, 0, -1000, 500}[pick(0, 3)];
        const std::int64_t actual = std::max<std::int64_t>(0, m.expected + diff);
        json body = {{"actual_cash_uzs", actual}};
        if (actual != m.expected)
          body["closing_notes"] = "Sanovda farq chiqdi";
        const auto r = as("cashier", verb::patch, "/api/v1/shifts/" + m.shift_id + "/close", body);
        ASSERT_EQ(r.status, 200u) << r.body;
        EXPECT_EQ(r.body["expected_cash_uzs"], m.expected);
        EXPECT_EQ(r.body["cash_diff_uzs"], actual - m.expected);
        m.drawer = actual;
        m.open = false;
        m.expected = 0;
        break;
      }
      case 9: {  // a cash correction in or out of the drawer
        const std::int64_t amount = pick(-30, 30) * 1000;
        if (amount == 0)
          break;
        const auto r = as("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
                          {{"type", "cash_correction"},
                           {"amount_uzs", amount},
                           {"payment_method", "cash"},
                           {"reason", "Sanovdan keyin to'g'rilash"}});
        if (!m.open) {
          EXPECT_EQ(r.status, 409u) << r.body;
          break;
        }
        ASSERT_EQ(r.status, 201u) << r.body;
        m.drawer += amount;
        m.expected += amount;
        break;
      }
    }
  }

  static void check(const Model& m, std::vector<EntryRow>& seen) {
    const auto on_hand = as("cashier", verb::get, "/api/v1/cashier/cash-on-hand").body;
    EXPECT_EQ(on_hand["cash_on_hand_uzs"], m.drawer) << on_hand;
    EXPECT_EQ(on_hand["cash_in_uzs"].get<std::int64_t>() -
                  on_hand["encashed_to_safe_uzs"].get<std::int64_t>() -
                  on_hand["cash_out_uzs"].get<std::int64_t>() +
                  on_hand["adjustments_uzs"].get<std::int64_t>(),
              m.drawer);
    const auto safe = as("cashier", verb::get, "/api/v1/cashier/safe-balance").body;
    EXPECT_EQ(safe["safe_balance_uzs"], m.safe) << safe;
    EXPECT_EQ(safe["total_in_uzs"].get<std::int64_t>() -
                  safe["withdrawn_from_safe_uzs"].get<std::int64_t>(),
              m.safe);
    EXPECT_EQ(debt_now(), m.debt);

    auto balance = balances(db());
    EXPECT_EQ(balance["drawer:reception"], m.drawer);
    EXPECT_EQ(balance["safe:reception"], m.safe);
    // The stated opening cash is in the drawer: no account holds it beside the drawer.
    EXPECT_EQ(balance.count("float:reception"), 0u);
    if (m.open) {
      const auto e = as("cashier", verb::get, "/api/v1/shifts/" + m.shift_id + "/expected-cash");
      EXPECT_EQ(e.body["expected_cash_uzs"], m.expected) << e.body;
      EXPECT_EQ(e.body["opening_cash_uzs"], m.opening) << e.body;
      EXPECT_EQ(e.body["opening_diff_uzs"], m.opening_diff) << e.body;
      // The parts the closing dialog shows add up to the expected cash.
      EXPECT_EQ(e.body["opening_cash_uzs"].get<std::int64_t>() +
                    e.body["cash_in_uzs"].get<std::int64_t>() -
                    e.body["cash_out_uzs"].get<std::int64_t>() -
                    e.body["encashed_uzs"].get<std::int64_t>() +
                    e.body["adjustments_uzs"].get<std::int64_t>(),
                m.expected)
          << e.body;
      // Recomputed from the entries: the open shift's expected cash is the drawer's balance.
      EXPECT_EQ(balance["drawer:reception"], m.expected);
    }
    EXPECT_EQ(unbalanced_postings(db()), std::vector<std::string>{});
    const auto now = all_entries(db());
    ASSERT_GE(now.size(), seen.size());
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), now.begin()))
        << "an entry changed or disappeared";
    seen = now;
  }

  static std::unique_ptr<DemoClinic> clinic_;
  static std::string duty_;
  static std::string patient_;
  static int seeded_;
};
std::unique_ptr<DemoClinic> LedgerPropertyTest::clinic_;
std::string LedgerPropertyTest::duty_;
std::string LedgerPropertyTest::patient_;
int LedgerPropertyTest::seeded_ = 0;

TEST_F(LedgerPropertyTest, RandomSequencesKeepEveryLaw) {
  std::vector<std::uint64_t> seeds = {1, 7, 42, 2024, 31337, 99991, 123456789, 5, 77, 8080};
  if (const char* one = std::getenv("TULPOR_LEDGER_SEED"))
    seeds = {std::strtoull(one, nullptr, 10)};
  std::vector<EntryRow> seen = all_entries(db());
  for (const auto seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (rerun with TULPOR_LEDGER_SEED=" + std::to_string(seed) + ")");
    std::mt19937_64 rng(seed);
    seed_debt(std::uniform_int_distribution<std::int64_t>(1, 200)(rng) * 1000);
    Model m = current();
    seen = all_entries(db());
    for (int i = 0; i < 30 && !HasFatalFailure(); ++i) {
      step(m, rng);
      check(m, seen);
      if (HasFailure())
        return;
    }
  }
}

TEST_F(LedgerPropertyTest, TheStoreRefusesToChangeOrRemoveLedgerRows) {
  ASSERT_EQ(as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
               {{"amount_uzs", 5000}, {"reason", "Tekshiruv uchun"}})
                .status,
            201u);
  const auto before = all_entries(db());
  for (const char* sql :
       {"UPDATE ledger_entries SET amount_uzs = amount_uzs + 1", "DELETE FROM ledger_entries",
        "UPDATE ledger_postings SET reason = 'x'", "DELETE FROM ledger_postings"})
    EXPECT_THROW(execute(db(), sql), tulpor::db::DbError) << sql;
  EXPECT_EQ(all_entries(db()), before);
}

}  // namespace
}  // namespace tulpor::testing::clinic
