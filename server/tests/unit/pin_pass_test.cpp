// PIN passes over a real migrated store in a temporary folder, with the moment of each call given
// explicitly: a pass serves from its grant until kPinPassSeconds later (that moment excluded),
// once, and only the session, shift and clinic it was granted for; a refused use leaves it as it
// was.
#include "api/shifts/pin_pass.h"

#include <gtest/gtest.h>

#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "scratch_store.h"

namespace tulpor::api::shifts {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using tulpor::db::Connection;
using tulpor::db::Database;

// A fixed grant moment, so the boundary is exact to the millisecond.
const PinPassClock::time_point kGranted = PinPassClock::time_point(seconds(1'797'000'000));

class PinPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = tulpor::testing::migrated_store(dir_);
    db_->write([&](Connection& c) {
      for (const char* clinic : {"clinic-a", "clinic-b"}) {
        auto s = c.prepare("INSERT INTO clinics (id, name, slug) VALUES (?1, ?1, ?1)");
        s.bind(1, clinic);
        s.step();
        auto op = c.prepare(
            "INSERT INTO shift_operators (id, clinic_id, full_name, role, pin_hash) "
            "VALUES (?1 || '-op', ?1, 'Dilnoza Karimova', 'cashier', ?2)");
        op.bind(1, clinic).bind(2, tulpor::auth::hash_password("1234"));
        op.step();
      }
      // Shift A of clinic A was closed and B opened after it; clinic B has a shift of its own.
      c.exec(
          "INSERT INTO shifts (id, clinic_id, register, status, operator_id, opened_at, "
          "closed_at, expected_cash_uzs, actual_cash_uzs, cash_diff_uzs) VALUES "
          "('shift-a', 'clinic-a', 'reception', 'closed', 'clinic-a-op', "
          "'2026-12-16T08:00:00.000Z', '2026-12-16T09:00:00.000Z', 0, 0, 0)");
      c.exec(
          "INSERT INTO shifts (id, clinic_id, register, operator_id, opened_at) VALUES "
          "('shift-b', 'clinic-a', 'reception', 'clinic-a-op', '2026-12-16T09:00:00.000Z'), "
          "('shift-c', 'clinic-b', 'reception', 'clinic-b-op', '2026-12-16T09:00:00.000Z')");
    });
  }
  void TearDown() override { db_.reset(); }

  void grant(const std::string& session, const std::string& shift,
             const std::string& clinic = "clinic-a") {
    db_->write([&](Connection& c) { grant_pin_pass(c, clinic, session, shift, kGranted); });
  }
  bool consume(const std::string& session, const std::string& shift, PinPassClock::duration after,
               const std::string& clinic = "clinic-a") {
    return db_->write([&](Connection& c) {
      return consume_pin_pass(c, clinic, session, shift, "encash", kGranted + after);
    });
  }
  std::int64_t count(const std::string& where) {
    return db_->read([&](Connection& c) {
      auto s = c.prepare("SELECT count(*) FROM shift_pin_passes WHERE " + where);
      s.step();
      return s.column_int(0);
    });
  }
  std::int64_t unused() { return count("used_at IS NULL"); }

  tulpor::testing::ScratchFolder dir_{"pass"};
  std::unique_ptr<Database> db_;
};

TEST_F(PinPassTest, APassServesUntilItsMinuteIsOverThatMomentExcluded) {
  ASSERT_EQ(kPinPassSeconds, 60);
  struct Case {
    PinPassClock::duration after;
    bool served;
  };
  const Case cases[] = {
      {milliseconds(0), true},
      {seconds(30), true},
      {seconds(60) - milliseconds(1), true},
      {seconds(60), false},
      {seconds(60) + milliseconds(1), false},
      {seconds(3600), false},
  };
  for (const auto& k : cases) {
    const std::string session = "session-" + std::to_string(k.after.count());
    grant(session, "shift-b");
    EXPECT_EQ(consume(session, "shift-b", k.after), k.served)
        << std::chrono::duration_cast<milliseconds>(k.after).count() << " ms after the grant";
  }
  // The expired ones are still there, unused: expiry is a refusal, not a use.
  EXPECT_EQ(unused(), 3);
}

TEST_F(PinPassTest, OnePassServesOneOperation) {
  grant("s1", "shift-b");
  EXPECT_TRUE(consume("s1", "shift-b", seconds(1)));
  EXPECT_FALSE(consume("s1", "shift-b", seconds(2)));
  // Two passes, two operations.
  grant("s1", "shift-b");
  grant("s1", "shift-b");
  EXPECT_TRUE(consume("s1", "shift-b", seconds(3)));
  EXPECT_TRUE(consume("s1", "shift-b", seconds(4)));
  EXPECT_FALSE(consume("s1", "shift-b", seconds(5)));
  EXPECT_EQ(count("used_for = 'encash'"), 3);
}

TEST_F(PinPassTest, APassServesOnlyItsSessionShiftAndClinicAndARefusalLeavesItUnused) {
  struct Case {
    const char* what;
    std::string session, shift, clinic;
  };
  // The pass: session s1, shift A (since closed), clinic A.
  grant("s1", "shift-a");
  const Case refused[] = {
      {"the next shift of the register", "s1", "shift-b", "clinic-a"},
      {"another session (desk) of the clinic", "s2", "shift-a", "clinic-a"},
      {"another session on the next shift", "s2", "shift-b", "clinic-a"},
      {"another clinic naming the same session and shift", "s1", "shift-a", "clinic-b"},
      {"another clinic's own shift", "s1", "shift-c", "clinic-b"},
  };
  for (const auto& k : refused)
    EXPECT_FALSE(consume(k.session, k.shift, seconds(1), k.clinic)) << k.what;
  EXPECT_EQ(unused(), 1);
  // Only the call that names the pass exactly is served.
  EXPECT_TRUE(consume("s1", "shift-a", seconds(2)));
  EXPECT_EQ(unused(), 0);
}

}  // namespace
}  // namespace tulpor::api::shifts
