// Password attempts: the account lock, the address bucket and their bounds on a clock the test
// moves, kept in a real migrated store; the password pool's bounded queue.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "auth/password_pool.h"
#include "auth/throttle.h"
#include "scratch_store.h"

namespace tulpor::auth {
namespace {

class Throttle : public ::testing::Test {
 protected:
  // A throttle over a store of its own.
  SignInThrottle make(ThrottleLimits limits = {}) {
    folders_.push_back(std::make_unique<testing::ScratchFolder>("throttle"));
    stores_.push_back(testing::migrated_store(*folders_.back()));
    return SignInThrottle(*stores_.back(), limits, [this] { return now_; });
  }
  double now_ = 1'700'000'000;
  std::vector<std::unique_ptr<testing::ScratchFolder>> folders_;
  std::vector<std::unique_ptr<db::Database>> stores_;
};

TEST_F(Throttle, AccountLocksAfterFreeFailuresForADoublingTimeAndASuccessClearsIt) {
  auto t = make();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0) << i;
    t.failed("a@x.uz", "10.0.0.1");
  }
  ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0);
  t.failed("a@x.uz", "10.0.0.1");  // the fifth
  // Locked from any address; other accounts are not.
  EXPECT_EQ(t.admit("a@x.uz", "10.0.0.1"), 30);
  EXPECT_EQ(t.admit("a@x.uz", "10.9.9.9"), 30);
  EXPECT_EQ(t.admit("b@x.uz", "10.0.0.1"), 0);
  t.succeeded("b@x.uz", "10.0.0.1");

  now_ += 12.5;
  EXPECT_EQ(t.admit("a@x.uz", "10.0.0.1"), 18);  // rounded up
  now_ += 17.5;
  ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0);
  t.failed("a@x.uz", "10.0.0.1");
  EXPECT_EQ(t.admit("a@x.uz", "10.0.0.1"), 60);
  now_ += 60;
  ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0);
  t.failed("a@x.uz", "10.0.0.1");
  EXPECT_EQ(t.admit("a@x.uz", "10.0.0.1"), 120);

  // The doubling stops at the longest lock.
  for (int i = 0; i < 20; ++i) {
    now_ += 3600;
    ASSERT_EQ(t.admit("a@x.uz", "10.0.0." + std::to_string(i)), 0);
    t.failed("a@x.uz", "10.0.0." + std::to_string(i));
  }
  EXPECT_EQ(t.admit("a@x.uz", "10.0.0.1"), 15 * 60);

  now_ += 15 * 60;
  ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0);
  t.succeeded("a@x.uz", "10.0.0.1");
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0) << i;
    t.failed("a@x.uz", "10.0.0.1");
  }
  EXPECT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0) << "a success starts the count again";
}

TEST_F(Throttle, FailuresLongAgoAreForgotten) {
  auto t = make();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0);
    t.failed("a@x.uz", "10.0.0.1");
  }
  now_ += 2 * 3600;
  ASSERT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0);
  t.failed("a@x.uz", "10.0.0.1");
  EXPECT_EQ(t.admit("a@x.uz", "10.0.0.1"), 0);
}

TEST_F(Throttle, AddressBucketLimitsFailuresNotSuccesses) {
  auto t = make();
  // Staff of one clinic behind one address: successes give their token back.
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(t.admit("user" + std::to_string(i) + "@x.uz", "10.0.0.1"), 0) << i;
    t.succeeded("user" + std::to_string(i) + "@x.uz", "10.0.0.1");
  }
  // Guessing across many accounts: the burst, then one every six seconds.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(t.admit("guess" + std::to_string(i) + "@x.uz", "10.0.0.2"), 0) << i;
    t.failed("guess" + std::to_string(i) + "@x.uz", "10.0.0.2");
  }
  EXPECT_EQ(t.admit("fresh@x.uz", "10.0.0.2"), 6);
  EXPECT_EQ(t.admit("fresh@x.uz", "10.0.0.3"), 0) << "another address has its own bucket";
  t.withdrawn("10.0.0.3");
  now_ += 6;
  EXPECT_EQ(t.admit("fresh@x.uz", "10.0.0.2"), 0);
  EXPECT_EQ(t.admit("fresh@x.uz", "10.0.0.2"), 6);

  // Attempts still running hold their token; withdrawn ones give it back.
  auto u = make();
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(u.admit("a@x.uz", "10.0.0.4"), 0);
  EXPECT_GT(u.admit("a@x.uz", "10.0.0.4"), 0);
  u.withdrawn("10.0.0.4");
  EXPECT_EQ(u.admit("a@x.uz", "10.0.0.4"), 0);
}

TEST_F(Throttle, StaysWithinItsSizeAndKeepsLiveLocks) {
  ThrottleLimits limits;
  limits.max_entries = 4;
  auto t = make(limits);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(t.admit("locked@x.uz", "10.1.0." + std::to_string(i)), 0);
    t.failed("locked@x.uz", "10.1.0." + std::to_string(i));
  }
  // Many other accounts and addresses later: the lock is still there.
  for (int i = 0; i < 1000; ++i) {
    now_ += 0.01;
    const std::string account = "other" + std::to_string(i) + "@x.uz";
    const std::string address = "10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    ASSERT_EQ(t.admit(account, address), 0) << i;
    t.failed(account, address);
    ASSERT_LE(t.tracked_accounts(), 4u);
    ASSERT_LE(t.tracked_addresses(), 4u);
  }
  EXPECT_GT(t.admit("locked@x.uz", "10.3.0.1"), 0);
}

TEST_F(Throttle, RowsLeaveTheStoreOnceTheyTellNothing) {
  auto t = make();
  // Staff signing in leave no row: the token comes back and the bucket is full again.
  ASSERT_EQ(t.admit("staff@x.uz", "10.0.0.1"), 0);
  t.succeeded("staff@x.uz", "10.0.0.1");
  EXPECT_EQ(t.tracked_accounts(), 0u);
  EXPECT_EQ(t.tracked_addresses(), 0u);

  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(t.admit("a@x.uz", "10.0.0.2"), 0);
    t.failed("a@x.uz", "10.0.0.2");
  }
  EXPECT_EQ(t.tracked_accounts(), 1u);
  EXPECT_EQ(t.tracked_addresses(), 1u);
  // Later than the forgetting time and the bucket's refill: the next attempt clears them away.
  now_ += 2 * 3600;
  ASSERT_EQ(t.admit("b@x.uz", "10.0.0.3"), 0);
  EXPECT_EQ(t.tracked_accounts(), 0u);
  EXPECT_EQ(t.tracked_addresses(), 1u) << "only the running attempt's bucket";
  t.withdrawn("10.0.0.3");
  EXPECT_EQ(t.tracked_addresses(), 0u);
}

TEST(PasswordPool, ABoundedQueueRefusesAtOnceAndEveryAcceptedJobIsAnswered) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> answered{0};
  {
    PasswordPool pool({.threads = 1, .queue = 2});
    std::promise<void> started;
    ASSERT_TRUE(pool.submit([&](bool) {
      started.set_value();
      released.wait();
      ++answered;
    }));
    started.get_future().wait();  // the one thread is busy
    EXPECT_TRUE(pool.submit([&](bool) { ++answered; }));
    EXPECT_TRUE(pool.submit([&](bool) { ++answered; }));
    EXPECT_FALSE(pool.submit([&](bool) { ++answered; })) << "the queue is full";
    release.set_value();
  }
  EXPECT_EQ(answered.load(), 3);
}

TEST(PasswordPool, JobsWaitingWhenThePoolStopsAreCancelled) {
  std::atomic<int> ran{0}, cancelled{0};
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future().share();
  auto pool = std::make_unique<PasswordPool>(PasswordPool::Limits{.threads = 1, .queue = 4});
  ASSERT_TRUE(pool->submit([&](bool) {
    started.set_value();
    released.wait();
  }));
  started.get_future().wait();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(pool->submit([&](bool run) { ++(run ? ran : cancelled); }));
  // Stop while the thread is busy: whether the waiting jobs still run or are cancelled, each
  // is answered exactly once, and the stop does not hang.
  std::thread stopper([&] { pool.reset(); });
  release.set_value();
  stopper.join();
  EXPECT_EQ(ran.load() + cancelled.load(), 3);
}

}  // namespace
}  // namespace tulpor::auth
