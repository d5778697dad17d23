// Operator PIN lockout against the real binary, with the first lock shortened to one second
// (TULPOR_PIN_LOCK_SECONDS): locks in a row grow (1 s, 2 s, 4 s), each one is a notification for
// the clinic's administrators, an administrator lifts a lock, the operators list shows it; and
// slow PIN checks of one clinic never hold up another clinic's writes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "demo_clinic.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Runs a server in its own temporary directory with signup allowed, and passes `env` through to
// the process (for example the shortened PIN lock). `dir` is declared before `server`, so it is
// built first and its path exists when the server starts.
struct PinServer {
  TempDir dir;
  ServerProcess server;
  explicit PinServer(const Environment& env = {})
      : server(dir.path() / "data", {"--allow-signup"}, env) {}
  std::uint16_t port() const { return server.port(); }
};

// Posts the operator as the clinic owner and returns its id. A reply other than 201 is recorded as
// a test failure and gives an empty string.
std::string create_operator(std::uint16_t port, const std::string& owner, const std::string& name,
                            const std::string& pin) {
  const auto r =
      call(port, verb::post, "/api/v1/shift-operators", {{"full_name", name}, {"pin", pin}}, owner);
  EXPECT_EQ(r.status, 201u) << r.body;
  return r.body.value("id", "");
}

// Scans the whole operator list for the id and returns null when no row matches.
json operator_row(std::uint16_t port, const std::string& owner, const std::string& id) {
  for (const auto& o : call(port, verb::get, "/api/v1/shift-operators", nullptr, owner).body)
    if (o["id"] == id)
      return o;
  return nullptr;
}

TEST(PinLockout, LocksInARowGrowAndTheAdministratorsAreTold) {
  PinServer s(Environment{{"TULPOR_PIN_LOCK_SECONDS", "1"}});
  const std::string owner = found_clinic(s.port(), "owner@pins.test", "pins");
  const std::string op = create_operator(s.port(), owner, "Dilnoza Karimova", "2468");
  const auto open_with = [&](const std::string& pin) {
    return call(s.port(), verb::post, "/api/v1/shifts/open", {{"operator_id", op}, {"pin", pin}},
                owner);
  };

  // These are the expected lock lengths for the three rounds, doubling from the one-second base
  // set through TULPOR_PIN_LOCK_SECONDS.
  const std::int64_t lock_seconds[] = {1, 2, 4};
  for (std::size_t round = 0; round < std::size(lock_seconds); ++round) {
    SCOPED_TRACE("lock " + std::to_string(round + 1));
    // Four wrong PINs count down the remaining attempts: the first leaves 4 and the fourth leaves
    // 1.
    for (int i = 1; i <= 4; ++i) {
      const auto wrong = open_with("1111");
      ASSERT_EQ(wrong.status, 403u) << wrong.body;
      EXPECT_EQ(wrong.body["error"]["details"]["attempts_left"], 5 - i);
    }
    // The fifth wrong PIN sets the lock, and its reply carries both the lock length and the moment
    // the lock ends.
    const auto locking = open_with("1111");
    ASSERT_EQ(locking.status, 403u) << locking.body;
    EXPECT_EQ(locking.body["error"]["details"]["lock_seconds"], lock_seconds[round]);
    // The right PIN is refused with 423 here, which shows the refusal comes from the lock and not
    // from the PIN.
    const auto refused = open_with("2468");
    EXPECT_EQ(refused.status, 423u) << refused.body;
    EXPECT_EQ(refused.body["error"]["code"], "PIN_LOCKED");
    EXPECT_EQ(operator_row(s.port(), owner, op)["pin_locked_until"],
              locking.body["error"]["details"]["locked_until"]);
    // Each wait is the lock length plus 200 ms, so the next round starts unlocked. No wait follows
    // the last round, so the 4-second lock is still active for the unlock step below.
    if (round + 1 < std::size(lock_seconds))
      std::this_thread::sleep_for(std::chrono::seconds(lock_seconds[round]) +
                                  std::chrono::milliseconds(200));
  }

  const auto told = call(s.port(), verb::get, "/api/v1/notifications", nullptr, owner);
  ASSERT_EQ(told.status, 200u) << told.body;
  ASSERT_EQ(told.body.size(), 3u) << told.body;
  for (const auto& n : told.body) {
    EXPECT_EQ(n["kind"], "pin_locked");
    EXPECT_EQ(n["ref_resource"], "shift_operator");
    EXPECT_EQ(n["ref_id"], op);
    EXPECT_EQ(n["is_read"], false);
    EXPECT_NE(n["body"].get<std::string>().find("Dilnoza Karimova"), std::string::npos);
  }
  // Index 0 must be urgent and index 2 a warning, which puts the newest notification first: the
  // first lock only warns.
  EXPECT_EQ(told.body[0]["severity"], "urgent") << "a repeated lock is urgent";
  EXPECT_EQ(told.body[2]["severity"], "warning");

  // The administrator lifts the 4-second lock at once; the right PIN then opens the shift.
  const auto unlocked =
      call(s.port(), verb::post, "/api/v1/shift-operators/" + op + "/unlock-pin", {}, owner);
  ASSERT_EQ(unlocked.status, 200u) << unlocked.body;
  EXPECT_TRUE(unlocked.body["pin_locked_until"].is_null());
  EXPECT_TRUE(operator_row(s.port(), owner, op)["pin_locked_until"].is_null());
  EXPECT_EQ(open_with("2468").status, 201u);
}

TEST(PinLockout, SlowPinChecksDoNotHoldUpAnotherClinicsWrites) {
  PinServer s;
  const std::string desk = found_clinic(s.port(), "desk@pins.test", "pins-desk");
  const std::string other = found_clinic(s.port(), "other@pins.test", "pins-other");
  const std::string op = create_operator(s.port(), desk, "Jasur Toshmatov", "135790");
  // A shift is opened first so that the verify-pin calls below have an active shift to check
  // against.
  ASSERT_EQ(call(s.port(), verb::post, "/api/v1/shifts/open",
                 {{"operator_id", op}, {"pin", "135790"}}, desk)
                .status,
            201u);

  // 4 desks of 4 checks make 16 PIN checks in one clinic, running alongside 20 patient writes in
  // another clinic.
  constexpr int kDesks = 4, kChecksEach = 4, kWrites = 20;
  // Each thread writes only its own slots (`d * kChecksEach + i`, or `writes[i]` for the single
  // writer), so the vectors need no lock.
  std::vector<unsigned> checks(kDesks * kChecksEach, 0), writes(kWrites, 0);
  std::vector<std::thread> threads;
  for (int d = 0; d < kDesks; ++d) {
    threads.emplace_back([&, d] {
      for (int i = 0; i < kChecksEach; ++i)
        checks[d * kChecksEach + i] = call(s.port(), verb::post, "/api/v1/shifts/active/verify-pin",
                                           {{"pin", "135790"}}, desk)
                                          .status;
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kWrites; ++i)
      writes[i] = call(s.port(), verb::post, "/api/v1/patients",
                       {{"full_name", "Bemor " + std::to_string(i)}}, other)
                      .status;
  });
  // All threads are joined before any status is read.
  for (auto& t : threads)
    t.join();
  for (const unsigned status : checks)
    EXPECT_EQ(status, 200u);
  for (const unsigned status : writes)
    EXPECT_EQ(status, 201u);
}

}  // namespace
}  // namespace tulpor::testing::clinic
