// Two server processes on one store, as behind a load balancer: what a client earns through one
// instance — a sign-in lock, an address out of attempts, a PIN lock, a session, its logout — holds
// at the other. Both share the data folder (so the token secret) and the store.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "demo_clinic.h"
#include "http_client.h"
#include "server_process.h"

namespace tulpor::testing::clinic {
namespace {

namespace bhttp = boost::beast::http;
using bhttp::verb;
using nlohmann::json;

// A password sign-in from client address `from` (both servers trust the loopback proxy).
Response sign_in(std::uint16_t port, const std::string& email, const std::string& password,
                 const std::string& from) {
  return fetch(port, verb::post, "/auth/v1/token?grant_type=password",
               json{{"email", email}, {"password", password}}.dump(),
               {{"Content-Type", "application/json"}, {"X-Forwarded-For", from}});
}

class TwoInstances : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const std::vector<std::string> flags = {"--allow-signup", "--trusted-proxy", "127.0.0.1"};
    a_ = std::make_unique<ServerProcess>(dir_->path() / "data", flags);
    b_ = std::make_unique<ServerProcess>(dir_->path() / "data", flags);
  }
  static void TearDownTestSuite() {
    b_.reset();
    a_.reset();
    dir_.reset();
  }
  static std::uint16_t a() { return a_->port(); }
  static std::uint16_t b() { return b_->port(); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<ServerProcess> a_, b_;
};

TEST_F(TwoInstances, AnAccountLockedThroughOneIsLockedAtTheOther) {
  ASSERT_EQ(call(a(), verb::post, "/auth/v1/signup",
                 {{"email", "locked@two.test"}, {"password", "correct horse battery"}}, {})
                .status,
            200u);
  // Five failures spread over both instances lock the account at both.
  for (int i = 0; i < 5; ++i) {
    const auto r = sign_in(i % 2 ? b() : a(), "locked@two.test", "guess", "198.51.100.1");
    ASSERT_EQ(r.result_int(), 400u) << i << ": " << r.body();
  }
  for (const auto port : {a(), b()}) {
    const auto r = sign_in(port, "locked@two.test", "correct horse battery", "198.51.100.2");
    EXPECT_EQ(r.result_int(), 429u) << port << ": " << r.body();
    EXPECT_FALSE(std::string(r[bhttp::field::retry_after]).empty());
  }
}

TEST_F(TwoInstances, AnAddressOutOfAttemptsThroughOneWaitsAtTheOther) {
  // The burst is 20 attempts, all spent through A (a few more while the hashes run: the bucket
  // refills one every 6 s).
  int spent = 0;
  for (; spent < 40; ++spent) {
    const auto r =
        sign_in(a(), "nobody" + std::to_string(spent) + "@two.test", "guess", "203.0.113.9");
    if (r.result_int() == 429u)
      break;
    ASSERT_EQ(r.result_int(), 400u) << spent << ": " << r.body();
  }
  ASSERT_GE(spent, 20);
  ASSERT_LT(spent, 40) << "A never ran out";
  // B has no attempts of its own for that address: at most one that refilled meanwhile.
  int refused = 0;
  for (int i = 0; i < 3; ++i)
    refused += sign_in(b(), "other@two.test", "guess", "203.0.113.9").result_int() == 429u;
  EXPECT_GE(refused, 2);
  EXPECT_EQ(sign_in(b(), "other@two.test", "guess", "203.0.113.10").result_int(), 400u)
      << "another address still has its attempts";
}

TEST_F(TwoInstances, APinLockedThroughOneIsLockedAtTheOther) {
  const std::string owner = found_clinic(a(), "owner@two.test", "two-pins");
  const auto made = call(a(), verb::post, "/api/v1/shift-operators",
                         {{"full_name", "Dilnoza Karimova"}, {"pin", "2468"}}, owner);
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string op = made.body["id"];
  const auto open_with = [&](std::uint16_t port, const std::string& pin) {
    return call(port, verb::post, "/api/v1/shifts/open", {{"operator_id", op}, {"pin", pin}},
                owner);
  };
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(open_with(a(), "1111").status, 403u) << i;
  const auto refused = open_with(b(), "2468");
  EXPECT_EQ(refused.status, 423u) << refused.body;
  EXPECT_EQ(refused.body["error"]["code"], "PIN_LOCKED");
}

TEST_F(TwoInstances, ASessionMadeThroughOneLivesAndEndsAtBoth) {
  const auto up = call(a(), verb::post, "/auth/v1/signup",
                       {{"email", "session@two.test"}, {"password", "correct horse battery"}}, {});
  ASSERT_EQ(up.status, 200u) << up.body;
  // The other instance verifies A's token (one secret) and renews A's refresh token.
  EXPECT_EQ(call(b(), verb::get, "/auth/v1/user", nullptr, up.body["access_token"]).status, 200u);
  const auto renewed = call(b(), verb::post, "/auth/v1/token?grant_type=refresh_token",
                            {{"refresh_token", up.body["refresh_token"]}}, {});
  ASSERT_EQ(renewed.status, 200u) << renewed.body;
  EXPECT_EQ(call(a(), verb::get, "/auth/v1/user", nullptr, renewed.body["access_token"]).status,
            200u);
  // Signed out through A: B refuses the session's tokens.
  ASSERT_EQ(
      call(a(), verb::post, "/auth/v1/logout?scope=global", nullptr, renewed.body["access_token"])
          .status,
      204u);
  EXPECT_EQ(call(b(), verb::get, "/auth/v1/user", nullptr, renewed.body["access_token"]).status,
            403u);
  EXPECT_EQ(call(b(), verb::post, "/auth/v1/token?grant_type=refresh_token",
                 {{"refresh_token", renewed.body["refresh_token"]}}, {})
                .status,
            400u);
}

}  // namespace
}  // namespace tulpor::testing::clinic
