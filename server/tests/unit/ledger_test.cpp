// The ledger's own guards over a real migrated store: a posting that does not balance, that
// overflows 64 bits on the way, that moves nothing or names an unknown kind is refused before
// anything is written; what is booked is merged per account without zero lines; a posting is
// reversed exactly once, and only in its own clinic.
#include "ledger/ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <random>

#include "api/money/limits.h"
#include "db/connection.h"
#include "db/migrations.h"
#include "db/sqlite/sqlite.h"

namespace tulpor::ledger {
namespace {

namespace fs = std::filesystem;
using tulpor::db::Connection;

constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tulpor-ledger-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    c_ = std::make_unique<Connection>(
        tulpor::db::sqlite::open(dir_ / "t.db", Connection::Mode::ReadWrite));
    tulpor::db::migrate(*c_, tulpor::db::embedded_migrations(tulpor::db::Engine::Sqlite));
    c_->exec(
        "INSERT INTO clinics (id, name, slug) VALUES ('c1', 'Alfa klinika', 'alfa'), "
        "('c2', 'Beta klinika', 'beta')");
  }
  void TearDown() override {
    c_.reset();
    fs::remove_all(dir_);
  }

  Posting posting(std::vector<Entry> entries, std::string kind = std::string(kPayment)) const {
    Posting p;
    p.clinic_id = "c1";
    p.kind = std::move(kind);
    p.method = "cash";
    p.entries = std::move(entries);
    return p;
  }
  std::int64_t count(const std::string& table) {
    auto s = c_->prepare("SELECT count(*) FROM " + table);
    s.step();
    return s.column_int(0);
  }
  // The stored entries of a posting, by account.
  std::map<std::string, std::int64_t> rows_of(const std::string& posting_id) {
    auto s = c_->prepare("SELECT account, amount_uzs FROM ledger_entries WHERE posting_id = ?1");
    s.bind(1, posting_id);
    std::map<std::string, std::int64_t> out;
    while (s.step()) {
      EXPECT_FALSE(out.contains(s.column_text(0))) << "an account booked twice in one posting";
      out[s.column_text(0)] = s.column_int(1);
    }
    return out;
  }

  fs::path dir_;
  std::unique_ptr<Connection> c_;
};

TEST_F(LedgerTest, RefusesWhatCannotBeBookedAndWritesNothing) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string kind = std::string(kPayment);
  };
  const std::vector<Case> cases = {
      {"an unknown kind", {{"drawer:reception", 100}, {"revenue", -100}}, "gift"},
      {"entries that do not sum to zero", {{"drawer:reception", 100}, {"revenue", -99}}},
      {"one entry", {{"drawer:reception", 100}}},
      {"no entries", {}},
      {"only zero entries", {{"drawer:reception", 0}, {"revenue", 0}}},
      {"one account in and out again", {{"drawer:reception", 500}, {"drawer:reception", -500}}},
      // Added in 64 bits without a check these wrap around to a sum of exactly 0.
      {"a sum beyond 64 bits", {{"a", kTop}, {"b", kTop}, {"c", 2}}},
      // The sum stays in range at every step; one account's total does not.
      {"an account beyond 64 bits", {{"a", kTop}, {"b", -kTop}, {"a", 1}, {"c", -1}}},
      {"a sum below 64 bits", {{"a", -kTop}, {"b", -kTop}, {"c", -2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t postings = count("ledger_postings"), entries = count("ledger_entries");
    EXPECT_THROW(post(*c_, posting(c.entries, c.kind)), UnbalancedPosting);
    EXPECT_EQ(count("ledger_postings"), postings);
    EXPECT_EQ(count("ledger_entries"), entries);
  }
}

TEST_F(LedgerTest, BooksLargeAmountsMergedPerAccountWithoutZeroLines) {
  // The shared money maximum on each side, and sums far beyond it, are ordinary postings.
  const std::int64_t max = tulpor::api::money::kMaxAmountUzs;
  const std::string at_max = post(*c_, posting({{"drawer:reception", max}, {"revenue", -max}}));
  EXPECT_EQ(rows_of(at_max),
            (std::map<std::string, std::int64_t>{{"drawer:reception", max}, {"revenue", -max}}));
  std::vector<Entry> many;
  for (int i = 0; i < 1000; ++i)
    many.push_back({"provider:card", max});
  many.push_back({"revenue", -1000 * max});
  const std::string big = post(*c_, posting(many));
  EXPECT_EQ(rows_of(big), (std::map<std::string, std::int64_t>{{"provider:card", 1000 * max},
                                                               {"revenue", -1000 * max}}));

  const std::string merged = post(*c_, posting({{"drawer:reception", 100'000},
                                                {"patient_debt:p1", 0},
                                                {"drawer:reception", 20'000},
                                                {"revenue", -120'000}}));
  EXPECT_EQ(rows_of(merged), (std::map<std::string, std::int64_t>{{"drawer:reception", 120'000},
                                                                  {"revenue", -120'000}}));
  EXPECT_EQ(balance(*c_, "c1", "drawer:reception"), max + 120'000);
  EXPECT_EQ(balance(*c_, "c2", "drawer:reception"), 0);
}

TEST_F(LedgerTest, APostingIsReversedOnceAndOnlyInItsClinic) {
  Posting p = posting({{"safe:reception", 70'000}, {std::string(kOwnerEquity), -70'000}},
                      std::string(kManualDeposit));
  p.ref_type = "manual_deposit";
  p.ref_id = "d1";
  const std::string id = post(*c_, p);

  EXPECT_EQ(
      reverse(*c_, "c2", id, std::string(kManualDepositReversal), "x", std::nullopt, std::nullopt),
      std::nullopt)
      << "another clinic reversed the posting";
  EXPECT_EQ(reverse(*c_, "c1", "no-such-posting", std::string(kManualDepositReversal), "x",
                    std::nullopt, std::nullopt),
            std::nullopt);

  const auto undo = reverse(*c_, "c1", id, std::string(kManualDepositReversal), "Xato kiritilgan",
                            std::nullopt, std::nullopt);
  ASSERT_TRUE(undo);
  EXPECT_EQ(rows_of(*undo), (std::map<std::string, std::int64_t>{
                                {"safe:reception", -70'000}, {std::string(kOwnerEquity), 70'000}}));
  auto head = c_->prepare(
      "SELECT kind, reverses_posting_id, ref_type, ref_id, register FROM ledger_postings WHERE "
      "id = ?1");
  head.bind(1, *undo);
  ASSERT_TRUE(head.step());
  EXPECT_EQ(head.column_text(0), kManualDepositReversal);
  EXPECT_EQ(head.column_text(1), id);
  EXPECT_EQ(head.column_text(2), "manual_deposit");
  EXPECT_EQ(head.column_text(3), "d1");
  EXPECT_EQ(head.column_text(4), "reception");
  EXPECT_EQ(balance(*c_, "c1", "safe:reception"), 0);

  // A second reversal: through reverse it is no reversal at all, and a posting naming the same
  // reversed posting is refused by the store.
  const std::int64_t postings = count("ledger_postings");
  EXPECT_EQ(
      reverse(*c_, "c1", id, std::string(kManualDepositReversal), "x", std::nullopt, std::nullopt),
      std::nullopt);
  Posting again = posting({{"safe:reception", -70'000}, {std::string(kOwnerEquity), 70'000}},
                          std::string(kManualDepositReversal));
  again.reverses_posting_id = id;
  EXPECT_THROW(post(*c_, again), tulpor::db::DbError);
  EXPECT_EQ(count("ledger_postings"), postings);
  EXPECT_EQ(balance(*c_, "c1", "safe:reception"), 0);
}

}  // namespace
}  // namespace tulpor::ledger
