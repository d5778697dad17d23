// PIN checks of shift operators against a real store in a temporary folder: a wrong PIN is
// counted, the fifth wrong one in a row locks the PIN for 15 minutes and each further lock in a
// row for twice as long (at most a day) and tells the administrators, a locked PIN refuses even
// the right one, a right PIN resets the count, a lock that has run out starts a fresh count, a
// changed PIN stops the old one at once, and archived or inactive operators are unknown.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "api/clinic/clinic_day.h"
#include "api/shift_operators/pin.h"
#include "auth/crypto.h"
#include "db/database.h"
#include "scratch_store.h"

namespace tulpor::api::shift_operators {
namespace {

using tulpor::db::Connection;
using tulpor::db::Database;

class ShiftPinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = tulpor::testing::migrated_store(dir_);
    db_->write([&](Connection& c) {
      for (const char* clinic : {"clinic-a", "clinic-b"}) {
        auto s = c.prepare("INSERT INTO clinics (id, name, slug) VALUES (?1, ?1, ?1)");
        s.bind(1, clinic);
        s.step();
      }
      add_operator(c, "clinic-a", "op-1", "1234");
    });
  }
  void TearDown() override { db_.reset(); }

  static void add_operator(Connection& c, const char* clinic, const char* id, const char* pin) {
    auto s = c.prepare(
        "INSERT INTO shift_operators (id, clinic_id, full_name, role, pin_hash) "
        "VALUES (?1, ?2, 'Dilnoza Karimova', 'cashier', ?3)");
    s.bind(1, id).bind(2, clinic).bind(3, tulpor::auth::hash_password(pin));
    s.step();
  }

  // One attempt as a desk makes it: verified outside the writer, recorded and committed whatever
  // the verdict.
  PinCheck attempt(const std::string& pin, const std::string& clinic = "clinic-a",
                   const std::string& id = "op-1") {
    return check_operator_pin(*db_, clinic, id, pin);
  }

  std::string column(const std::string& name) {
    return db_->read([&](Connection& c) {
      return c
          .query_text("SELECT coalesce(" + name + ", '') FROM shift_operators WHERE id = 'op-1'")
          .value_or("?");
    });
  }
  void set_lock(const std::string& until) {
    db_->write([&](Connection& c) {
      auto s = c.prepare("UPDATE shift_operators SET pin_locked_until = ?1 WHERE id = 'op-1'");
      s.bind(1, until);
      s.step();
    });
  }

  tulpor::testing::ScratchFolder dir_{"pin"};
  std::unique_ptr<Database> db_;
};

TEST_F(ShiftPinTest, WrongPinsAreCountedAndTheFifthLocksForFifteenMinutes) {
  for (int i = 1; i <= 4; ++i) {
    const auto check = attempt("9999");
    EXPECT_EQ(check.verdict, PinVerdict::wrong) << i;
    EXPECT_EQ(check.attempts_left, kMaxPinAttempts - i);
    EXPECT_TRUE(check.locked_until.empty());
    EXPECT_EQ(column("failed_pin_attempts"), std::to_string(i));
  }
  const auto before = iso_utc(std::chrono::system_clock::now() + std::chrono::minutes(15));
  const auto fifth = attempt("0000");
  const auto after = iso_utc(std::chrono::system_clock::now() + std::chrono::minutes(15));
  EXPECT_EQ(fifth.verdict, PinVerdict::wrong);
  EXPECT_EQ(fifth.attempts_left, 0);
  EXPECT_GE(fifth.locked_until, before);
  EXPECT_LE(fifth.locked_until, after);
  EXPECT_EQ(column("pin_locked_until"), fifth.locked_until);
  EXPECT_EQ(fifth.locked_until_local, local_hhmm("Asia/Tashkent", fifth.locked_until));

  // Locked: even the right PIN is refused, and nothing is checked or counted.
  const auto sixth = attempt("1234");
  EXPECT_EQ(sixth.verdict, PinVerdict::locked);
  EXPECT_EQ(sixth.locked_until, fifth.locked_until);
  EXPECT_EQ(attempt("9999").verdict, PinVerdict::locked);
  EXPECT_EQ(column("pin_locked_until"), fifth.locked_until);

  const auto refusal = pin_refusal(sixth);
  EXPECT_EQ(refusal.status(), 423u);
  EXPECT_EQ(refusal.code(), "PIN_LOCKED");
  EXPECT_EQ(refusal.message(), "PIN bloklangan, " + sixth.locked_until_local + " gacha kuting");
  EXPECT_EQ(pin_refusal(fifth).status(), 403u);
}

TEST(PinLockDuration, DoublesFromTheBaseUpToADay) {
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  struct Case {
    seconds base;
    int round;
    seconds expected;
  };
  const Case cases[] = {
      {minutes(15), 1, minutes(15)}, {minutes(15), 2, minutes(30)},  {minutes(15), 3, minutes(60)},
      {minutes(15), 4, hours(2)},    {minutes(15), 7, hours(16)},    {minutes(15), 8, hours(24)},
      {minutes(15), 9, hours(24)},   {minutes(15), 1000, hours(24)}, {seconds(1), 3, seconds(4)},
      {seconds(0), 1, minutes(15)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pin_lock_duration(c.base, c.round), c.expected) << c.base.count() << " " << c.round;
}

TEST_F(ShiftPinTest, EachLockInARowLastsTwiceAsLongAndTellsTheAdministrators) {
  // The lock's end is moved into the past between rounds (as if the time had passed).
  const std::int64_t expected[] = {15 * 60, 30 * 60, 60 * 60, 120 * 60};
  for (std::size_t round = 0; round < std::size(expected); ++round) {
    for (int i = 1; i < kMaxPinAttempts; ++i)
      ASSERT_EQ(attempt("9999").verdict, PinVerdict::wrong);
    const auto locking = attempt("9999");
    EXPECT_EQ(locking.lock_seconds, expected[round]) << "round " << round + 1;
    EXPECT_EQ(column("pin_lock_round"), std::to_string(round + 1));
    EXPECT_EQ(pin_refusal(locking).details().value()["lock_seconds"], expected[round]);
    set_lock("2020-01-01T00:00:00.000Z");
  }
  const auto notices = db_->read([](Connection& c) {
    return c
        .query_text(
            "SELECT count(*) || '|' || min(kind) || '|' || min(ref_id) || '|' || min(title) "
            "FROM staff_notifications WHERE clinic_id = 'clinic-a' AND audience = 'admin'")
        .value_or("");
  });
  EXPECT_EQ(notices, "4|pin_locked|op-1|Navbatchi PIN kodi bloklandi");

  // A right PIN ends the escalation: the next lock is the first again.
  ASSERT_EQ(attempt("1234").verdict, PinVerdict::ok);
  EXPECT_EQ(column("pin_lock_round"), "0");
  for (int i = 1; i < kMaxPinAttempts; ++i)
    attempt("9999");
  EXPECT_EQ(attempt("9999").lock_seconds, 15 * 60);
}

TEST_F(ShiftPinTest, AnAdministratorsUnlockLiftsTheLockAndIsAudited) {
  for (int i = 0; i < kMaxPinAttempts; ++i)
    attempt("0000");
  ASSERT_EQ(attempt("1234").verdict, PinVerdict::locked);
  db_->write([](Connection& c) {
    c.exec("INSERT INTO users (id, email, password_hash) VALUES ('admin-1', 'a@b.uz', 'x')");
  });
  EXPECT_FALSE(db_->write(
      [](Connection& c) { return unlock_operator_pin(c, "clinic-b", "op-1", "admin-1"); }));
  EXPECT_TRUE(db_->write(
      [](Connection& c) { return unlock_operator_pin(c, "clinic-a", "op-1", "admin-1"); }));
  EXPECT_EQ(column("pin_locked_until"), "");
  EXPECT_EQ(column("failed_pin_attempts"), "0");
  EXPECT_EQ(column("pin_lock_round"), "1") << "the escalation stays until a right PIN";
  const auto audit = db_->read([](Connection& c) {
    return c
        .query_text("SELECT actor_user_id || '|' || action || '|' || resource_id FROM audit_events")
        .value_or("");
  });
  EXPECT_EQ(audit, "admin-1|shift_operator.pin_unlocked|op-1");
  EXPECT_EQ(attempt("1234").verdict, PinVerdict::ok);
}

TEST_F(ShiftPinTest, ConcurrentWrongPinsAllCount) {
  // Verified outside the writer, each attempt is recorded against the row as it is then: five
  // wrong PINs at once lock the PIN, exactly one of them being the locking one.
  std::vector<std::thread> desks;
  std::vector<PinCheck> checks(kMaxPinAttempts, PinCheck{PinVerdict::ok, {}, 0});
  for (int i = 0; i < kMaxPinAttempts; ++i)
    desks.emplace_back([&, i] { checks[i] = attempt("9999"); });
  for (auto& d : desks)
    d.join();
  std::multiset<int> left;
  for (const auto& c : checks) {
    EXPECT_EQ(c.verdict, PinVerdict::wrong);
    left.insert(c.attempts_left);
  }
  EXPECT_EQ(left, (std::multiset<int>{0, 1, 2, 3, 4}));
  EXPECT_NE(column("pin_locked_until"), "");
  EXPECT_EQ(attempt("1234").verdict, PinVerdict::locked);
}

TEST_F(ShiftPinTest, ARightPinResetsTheCount) {
  attempt("1111");
  attempt("2222");
  attempt("3333");
  EXPECT_EQ(attempt("1234").verdict, PinVerdict::ok);
  EXPECT_EQ(column("failed_pin_attempts"), "0");
  // Four more wrong ones do not lock: the count started again.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(attempt("1111").verdict, PinVerdict::wrong);
  EXPECT_EQ(column("pin_locked_until"), "");
  EXPECT_EQ(attempt("1234").verdict, PinVerdict::ok);
}

TEST_F(ShiftPinTest, ALockThatHasRunOutLetsTheRightPinInAndClearsIt) {
  set_lock("2020-01-01T00:00:00.000Z");
  EXPECT_EQ(attempt("1234").verdict, PinVerdict::ok);
  EXPECT_EQ(column("pin_locked_until"), "");

  set_lock("2020-01-01T00:00:00.000Z");
  const auto wrong = attempt("4321");
  EXPECT_EQ(wrong.verdict, PinVerdict::wrong);
  EXPECT_EQ(wrong.attempts_left, kMaxPinAttempts - 1);
}

TEST_F(ShiftPinTest, AChangedPinStopsTheOldOneAndLiftsTheLock) {
  for (int i = 0; i < kMaxPinAttempts; ++i)
    attempt("0000");
  ASSERT_EQ(attempt("1234").verdict, PinVerdict::locked);
  const bool changed = db_->write([&](Connection& c) {
    return set_operator_pin(c, "clinic-a", "op-1", tulpor::auth::hash_password("567890"));
  });
  ASSERT_TRUE(changed);
  EXPECT_EQ(column("failed_pin_attempts"), "0");
  EXPECT_EQ(attempt("1234").verdict, PinVerdict::wrong);
  EXPECT_EQ(attempt("567890").verdict, PinVerdict::ok);
  EXPECT_FALSE(db_->write([&](Connection& c) {
    return set_operator_pin(c, "clinic-b", "op-1", tulpor::auth::hash_password("1111"));
  }));
}

TEST_F(ShiftPinTest, OtherClinicsArchivedAndInactiveOperatorsAreUnknown) {
  EXPECT_EQ(attempt("1234", "clinic-b").verdict, PinVerdict::unknown_operator);
  EXPECT_EQ(attempt("1234", "clinic-a", "no-such").verdict, PinVerdict::unknown_operator);
  EXPECT_EQ(column("failed_pin_attempts"), "0");

  db_->write([](Connection& c) { c.exec("UPDATE shift_operators SET is_active = 0"); });
  EXPECT_EQ(attempt("1234").verdict, PinVerdict::unknown_operator);
  db_->write([](Connection& c) {
    c.exec("UPDATE shift_operators SET is_active = 1, archived_at = '2026-01-01T00:00:00.000Z'");
  });
  const auto archived = attempt("1234");
  EXPECT_EQ(archived.verdict, PinVerdict::unknown_operator);
  const auto refusal = pin_refusal(archived);
  EXPECT_EQ(refusal.status(), 404u);
  EXPECT_EQ(refusal.message(), "Navbatchi topilmadi");

  // History still names an archived operator, but only to its own clinic.
  const auto brief = db_->read([](Connection& c) { return operator_brief(c, "clinic-a", "op-1"); });
  ASSERT_TRUE(brief.has_value());
  EXPECT_EQ(*brief, (nlohmann::json{
                        {"id", "op-1"}, {"full_name", "Dilnoza Karimova"}, {"role", "cashier"}}));
  EXPECT_FALSE(db_->read([](Connection& c) { return operator_brief(c, "clinic-b", "op-1"); }));
}

TEST_F(ShiftPinTest, OnlyFourToEightDigitsAreAPin) {
  for (const char* good : {"1234", "00000000", "5678901"})
    EXPECT_TRUE(valid_pin_format(good)) << good;
  for (const char* bad : {"123", "123456789", "12a4", " 1234", "", "１２３４"})
    EXPECT_FALSE(valid_pin_format(bad)) << bad;
}

}  // namespace
}  // namespace tulpor::api::shift_operators
