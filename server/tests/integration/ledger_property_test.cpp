// The ledger's laws under random sequences of every money operation, driven through the API only
// against the real binary: openings with any stated cash and closings with and without a
// difference on both registers, checkouts in every method, split and with a debt part (a paid
// QR invoice among them), debt payments in cash and other methods (beyond the debt: a deposit),
// cash, provider and patient corrections, encashments to the safe and out of the clinic (with
// their PIN pass, sometimes more than there is), manual safe deposits with edits and removals.
// The test keeps its own model of every account's balance (per register, provider and patient);
// after each step the balances summed from the ledger rows must equal the model account for
// account, the figures the pages read must equal it, every posting must sum to zero and no
// entry may have changed or gone. Seeds are fixed; a failure names its seed, and
// TULPOR_LEDGER_SEED=<n> reruns that one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "ledger_book.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

const std::vector<std::string> kRegisters = {"reception", "inpatient"};
constexpr std::int64_t kConsultation = 50'000;
constexpr std::int64_t kUltrasound = 120'000;

// The open shift's opening figures, as the model expects them.
struct Opening {
  std::int64_t stated = 0;
  std::int64_t diff = 0;  // stated − the drawer's books at opening
};

class LedgerPropertyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clinic_ = std::make_unique<DemoClinic>();
    const std::string duty = make_operator(*clinic_, "Gulnora Xasanova", "8642");
    for (const char* name : {"Timur Abdullayev", "Zarina Yusupova", "Bekzod Olimov"})
      patients_.push_back(make_patient(*clinic_, name));
    const std::string clinic_id =
        as("receptionist", verb::get, "/api/v1/patients/" + patients_[0]).body["clinic_id"];
    for (const auto& [name, price] :
         {std::pair{"Konsultatsiya", kConsultation}, std::pair{"UZI tekshiruvi", kUltrasound}}) {
      const auto r = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                        {{"name_i18n", {{"uz-Latn", name}}}, {"price_uzs", price}});
      ASSERT_EQ(r.status, 201u) << r.body;
      services_.emplace_back(r.body["id"], price);
    }
    desk_ = std::make_unique<MoneyDesk>(*clinic_, clinic_id, duty, "8642");
  }
  static void TearDownTestSuite() {
    desk_.reset();
    clinic_.reset();
  }
  static Reply as(const std::string& role, verb method, const std::string& target,
                  const json& body = nullptr) {
    return clinic_->as(role, method, target, body);
  }
  static std::filesystem::path db() { return clinic_->data_dir(); }

  // Opens the register stating `stated` (refused while a shift is open).
  static void open_register(const std::string& reg, std::int64_t stated) {
    const bool was_open = !desk_->shift(reg).empty();
    const Opening expected{stated, stated - desk_->model().drawer(reg)};
    const auto r = desk_->open(reg, stated);
    ASSERT_EQ(r.status, was_open ? 409u : 201u) << r.body;
    if (!was_open)
      openings_[reg] = expected;
  }

  static void step(std::mt19937_64& rng) {
    const auto pick = [&](std::int64_t lo, std::int64_t hi) {
      return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    const auto one_of = [&](const auto& list) {
      return list[static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(list.size()) - 1))];
    };
    const std::string reg = pick(0, 3) == 0 ? "inpatient" : "reception";
    const bool open = !desk_->shift(reg).empty();
    const std::string patient = one_of(patients_);
    const auto& m = desk_->model();
    switch (pick(0, 16)) {
      case 0:
      case 16:  // open (or a refused second open)
        open_register(reg, pick(0, 20) * 5000);
        break;
      case 1:
      case 2: {  // close, counted as expected or with a difference
        if (!open)
          break;
        const std::int64_t expected = m.drawer(reg);
        const std::int64_t diff = std::vector<std::int64_t>{0, 0, -1000, 500}[pick(0, 3)];
        const std::int64_t counted = std::max<std::int64_t>(0, expected + diff);
        const auto r = desk_->close(reg, counted, counted != expected ? "Sanovda farq chiqdi" : "");
        ASSERT_EQ(r.status, 200u) << r.body;
        EXPECT_EQ(r.body["expected_cash_uzs"], expected);
        EXPECT_EQ(r.body["cash_diff_uzs"], counted - expected);
        break;
      }
      case 3:
      case 4:
      case 5: {  // a checkout at the reception desk
        std::int64_t total = 0;
        json lines = json::array();
        for (std::int64_t n = pick(1, 2); n > 0; --n) {
          const auto& [service, price] = one_of(services_);
          const std::int64_t quantity = pick(1, 3);
          lines.push_back({{"service_id", service},
                           {"quantity", quantity},
                           {"unit_price_uzs", price},
                           {"discount_uzs", 0}});
          total += price * quantity;
        }
        const std::string other =
            one_of(std::vector<std::string>{"card", "click", "payme", "humo", "transfer"});
        std::vector<Leg> legs;
        std::int64_t owed = 0;
        bool split = false;
        json extra = json::object();
        switch (pick(0, 5)) {
          case 0:
            legs = {{"cash", total}};
            break;
          case 1:
            legs = {{other, total}};
            break;
          case 2:
            legs = {{"cash", total - 20'000}, {other, 20'000}}, split = true;
            break;
          case 3:
            owed = pick(1, total / 1000) * 1000;
            if (owed < total)
              legs = {{pick(0, 1) == 0 ? "cash" : other, total - owed}};
            break;
          case 4:
            owed = total;
            break;
          case 5:  // a paid QR invoice
            legs = {{"click", total}};
            extra["provider_reference"] = desk_->paid_qr_invoice(total);
            break;
        }
        const bool pays = owed < total;
        const auto r = desk_->checkout(patient, lines, total, legs, owed, split, extra);
        EXPECT_EQ(r.status, pays && desk_->shift("reception").empty() ? 409u : 201u) << r.body;
        break;
      }
      case 6:
      case 7: {  // a debt payment (beyond the debt: a deposit)
        const std::string method = pick(0, 2) == 0 ? "card" : pick(0, 3) == 0 ? "payme" : "cash";
        const auto r = desk_->debt_payment(reg, patient, pick(1, 60) * 1000, method);
        EXPECT_EQ(r.status, method == "cash" && !open ? 409u : 201u) << r.body;
        if (r.status == 201u) {
          EXPECT_EQ(r.body["debt_uzs"], m.debt(patient));
          EXPECT_EQ(r.body["deposit_uzs"], m.deposit(patient));
        }
        break;
      }
      case 8:
      case 9: {  // encashment to the safe or out of the clinic, sometimes more than there is
        if (!open)
          break;
        const std::int64_t room = m.drawer(reg);
        const std::int64_t amount = pick(1, std::max<std::int64_t>(0, room) / 1000 + 3) * 1000;
        const std::string to =
            one_of(std::vector<std::string>{"Seyf", "Seyf", "Bank", "Inkassator", "Boshqa"});
        const auto r = desk_->encash(reg, amount, to);
        EXPECT_EQ(r.status, amount > room ? 422u : 200u) << r.body;
        break;
      }
      case 10: {  // a manual deposit
        const auto r = desk_->safe_deposit(reg, pick(1, 100) * 1000);
        ASSERT_EQ(r.status, 201u) << r.body;
        break;
      }
      case 11: {  // edit or remove a live deposit
        const auto& live = desk_->safe_deposits();
        if (live.empty())
          break;
        const std::string id =
            std::next(live.begin(), pick(0, static_cast<std::int64_t>(live.size()) - 1))->first;
        const auto r = pick(0, 1) == 0 ? desk_->edit_safe_deposit(id, pick(1, 100) * 1000)
                                       : desk_->remove_safe_deposit(id);
        ASSERT_EQ(r.status, 200u) << r.body;
        break;
      }
      case 12:
      case 13: {  // a correction of the drawer or a provider
        const std::int64_t amount = pick(-30, 30) * 1000;
        if (amount == 0)
          break;
        const std::string method = pick(0, 2) == 0 ? "card" : "cash";
        const auto r = desk_->cash_correction(reg, amount, method);
        EXPECT_EQ(r.status, method == "cash" && !open ? 409u : 201u) << r.body;
        break;
      }
      case 14:
      case 15: {  // a correction of a patient's balance
        const std::int64_t amount = pick(-30, 30) * 1000;
        if (amount == 0)
          break;
        // Taking money out of a deposit needs the reception shift's PIN.
        const auto r = desk_->patient_correction(patient, amount);
        ASSERT_EQ(r.status, amount < 0 && desk_->shift("reception").empty() ? 409u : 201u)
            << r.body;
        break;
      }
    }
  }

  static std::int64_t figure(const json& body, const char* key) {
    return body.value(key, std::int64_t{-999'999'999});
  }

  static void check(std::vector<EntryRow>& seen) {
    const auto& m = desk_->model();
    // Every account, summed from the rows, holds what the model says.
    const Book book = desk_->book();
    EXPECT_EQ(book_difference(m.book(), book), "");
    for (const auto& reg : kRegisters) {
      SCOPED_TRACE(reg);
      const auto on_hand =
          as("cashier", verb::get, "/api/v1/cashier/cash-on-hand?register=" + reg).body;
      EXPECT_EQ(figure(on_hand, "cash_on_hand_uzs"), m.drawer(reg)) << on_hand;
      EXPECT_EQ(figure(on_hand, "cash_in_uzs") - figure(on_hand, "encashed_to_safe_uzs") -
                    figure(on_hand, "cash_out_uzs") + figure(on_hand, "adjustments_uzs"),
                m.drawer(reg))
          << on_hand;
      const auto safe =
          as("cashier", verb::get, "/api/v1/cashier/safe-balance?register=" + reg).body;
      EXPECT_EQ(figure(safe, "safe_balance_uzs"), m.safe(reg)) << safe;
      EXPECT_EQ(figure(safe, "total_in_uzs") - figure(safe, "withdrawn_from_safe_uzs"), m.safe(reg))
          << safe;
      // The stated opening cash is in the drawer: no account holds it beside the drawer.
      EXPECT_FALSE(book.contains("float:" + reg));
      const std::string shift = desk_->shift(reg);
      if (shift.empty())
        continue;
      const auto e = as("cashier", verb::get, "/api/v1/shifts/" + shift + "/expected-cash").body;
      EXPECT_EQ(figure(e, "expected_cash_uzs"), m.drawer(reg)) << e;
      EXPECT_EQ(figure(e, "opening_cash_uzs"), openings_[reg].stated) << e;
      EXPECT_EQ(figure(e, "opening_diff_uzs"), openings_[reg].diff) << e;
      // The parts the closing dialog shows add up to the expected cash.
      EXPECT_EQ(figure(e, "opening_cash_uzs") + figure(e, "cash_in_uzs") -
                    figure(e, "cash_out_uzs") - figure(e, "encashed_uzs") +
                    figure(e, "adjustments_uzs"),
                m.drawer(reg))
          << e;
    }
    // The debtors list names each patient with the model's debt, and no one without a debt.
    std::map<std::string, std::int64_t> listed;
    for (const auto& d : as("cashier", verb::get, "/api/v1/cashier/debtors").body)
      listed[d["id"]] = d["debt_uzs"];
    for (const auto& p : patients_)
      EXPECT_EQ(listed.contains(p) ? listed[p] : 0, m.debt(p)) << p;

    EXPECT_EQ(unbalanced_postings(db()), std::vector<std::string>{});
    const auto now = all_entries(db());
    ASSERT_GE(now.size(), seen.size());
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), now.begin()))
        << "an entry changed or disappeared";
    seen = now;
  }

  static inline std::unique_ptr<DemoClinic> clinic_;
  static inline std::unique_ptr<MoneyDesk> desk_;
  static inline std::vector<std::string> patients_;
  static inline std::vector<std::pair<std::string, std::int64_t>> services_;
  static inline std::map<std::string, Opening> openings_;
};

TEST_F(LedgerPropertyTest, RandomSequencesKeepEveryLaw) {
  std::vector<std::uint64_t> seeds = {1, 42, 2024, 31337};
  if (const char* one = std::getenv("TULPOR_LEDGER_SEED"))
    seeds = {std::strtoull(one, nullptr, 10)};
  for (const auto seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (rerun with TULPOR_LEDGER_SEED=" + std::to_string(seed) + ")");
    std::mt19937_64 rng(seed);
    desk_->start();
    std::vector<EntryRow> seen = all_entries(db());
    // Each sequence starts with the reception desk opened, stating any cash.
    open_register("reception", std::uniform_int_distribution<std::int64_t>(0, 20)(rng) * 5000);
    check(seen);
    for (int i = 0; i < 30 && !HasFatalFailure(); ++i) {
      step(rng);
      check(seen);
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
