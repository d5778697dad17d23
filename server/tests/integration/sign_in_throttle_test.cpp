// Password guessing against the real binary: an account locks after a few failures, an address
// runs out of attempts, the answers are what the interface's sign-in client shows, and
// X-Forwarded-For counts only from a trusted proxy.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http_client.h"
#include "server_process.h"

namespace tulpor::testing {
namespace {

namespace bhttp = boost::beast::http;
using bhttp::verb;
using nlohmann::json;

Response post_json(std::uint16_t port, const std::string& target, const json& body,
                   const std::string& forwarded_for = {}) {
  Headers headers = {{"Content-Type", "application/json;charset=UTF-8"},
                     {"apikey", "tulpor-local-publishable-key"}};
  if (!forwarded_for.empty())
    headers.emplace_back("X-Forwarded-For", forwarded_for);
  return fetch(port, verb::post, target, body.dump(), headers);
}

Response sign_in(std::uint16_t port, const std::string& email, const std::string& password,
                 const std::string& forwarded_for = {}) {
  return post_json(port, "/auth/v1/token?grant_type=password",
                   {{"email", email}, {"password", password}}, forwarded_for);
}

Response sign_up(std::uint16_t port, const std::string& email,
                 const std::string& forwarded_for = {}) {
  return post_json(port, "/auth/v1/signup",
                   {{"email", email}, {"password", "correct horse battery"}}, forwarded_for);
}

// A 429 as the client reads it: its code, and a message naming the seconds of Retry-After.
void expect_too_many(const Response& r, const std::string& what) {
  ASSERT_EQ(r.result_int(), 429u) << what << ": " << r.body();
  const std::string retry(r[bhttp::field::retry_after]);
  ASSERT_FALSE(retry.empty()) << what;
  EXPECT_GT(std::stoi(retry), 0) << what;
  const auto body = json::parse(r.body());
  EXPECT_EQ(body["code"], 429) << what;
  EXPECT_EQ(body["error_code"], "over_request_rate_limit") << what;
  EXPECT_EQ(body["msg"], "Juda ko‘p urinish. " + retry + " soniyadan keyin qayta urinib ko‘ring.")
      << what;
}

TEST(SignInThrottle, AnAccountLocksAfterFiveFailuresAndOthersCarryOn) {
  TempDir dir;
  ServerProcess server(dir.path() / "data", {"--allow-signup"});
  ASSERT_EQ(sign_up(server.port(), "target@example.uz").result_int(), 200u);
  ASSERT_EQ(sign_up(server.port(), "colleague@example.uz").result_int(), 200u);

  for (int i = 0; i < 5; ++i) {
    const auto r = sign_in(server.port(), "target@example.uz", "guess " + std::to_string(i));
    ASSERT_EQ(r.result_int(), 400u) << i << ": " << r.body();
    EXPECT_EQ(json::parse(r.body())["error_code"], "invalid_credentials");
  }
  // Locked: a further guess and even the right password wait, whatever the case of the e-mail.
  expect_too_many(sign_in(server.port(), "target@example.uz", "guess 5"), "guess");
  expect_too_many(sign_in(server.port(), " Target@Example.UZ", "correct horse battery"),
                  "right password");

  // Somebody else from the same address, and the rest of the server, carry on.
  EXPECT_EQ(sign_in(server.port(), "colleague@example.uz", "correct horse battery").result_int(),
            200u);
  EXPECT_EQ(fetch(server.port(), verb::get, "/api/v1/health").result_int(), 200u);
  EXPECT_EQ(fetch(server.port(), verb::get, "/auth/v1/settings").result_int(), 200u);
}

// Guessing across many accounts from one address, each attempt claiming another client address
// in X-Forwarded-For: believed only from a trusted proxy.
TEST(SignInThrottle, AnAddressRunsOutOfAttemptsAndForwardedForNeedsATrustedProxy) {
  struct Case {
    std::vector<std::string> flags;
    bool throttled;
  };
  const std::vector<Case> cases = {
      {{"--allow-signup"}, true},
      {{"--allow-signup", "--trusted-proxy", "127.0.0.1"}, false},
  };
  for (const auto& k : cases) {
    TempDir dir;
    ServerProcess server(dir.path() / "data", k.flags);
    int refused_at = -1;
    for (int i = 0; i < 30 && refused_at < 0; ++i) {
      const auto r = sign_in(server.port(), "nobody" + std::to_string(i) + "@example.uz", "guess",
                             "203.0.113." + std::to_string(i));
      if (r.result_int() == 429u) {
        refused_at = i;
        expect_too_many(r, "guess " + std::to_string(i));
      } else {
        ASSERT_EQ(r.result_int(), 400u) << r.body();
      }
    }
    if (!k.throttled) {
      EXPECT_EQ(refused_at, -1) << "each forwarded address has its own attempts";
      continue;
    }
    // The burst is 20; a few more may have trickled in while the test ran.
    EXPECT_GE(refused_at, 20);
    EXPECT_LE(refused_at, 24);
    // Every password-taking path of that address waits, sign-up included.
    expect_too_many(sign_up(server.port(), "new@example.uz", "198.51.100.7"), "sign-up");
    expect_too_many(sign_in(server.port(), "nobody@example.uz", "guess"), "sign-in");
    EXPECT_EQ(fetch(server.port(), verb::get, "/api/v1/health").result_int(), 200u);
  }
}

}  // namespace
}  // namespace tulpor::testing
