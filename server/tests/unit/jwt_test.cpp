// Access tokens: what verification accepts and what it refuses, token by token.
#include "auth/jwt.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "auth/crypto.h"

namespace tulpor::auth {
namespace {

// The 32-character HMAC key shared by token_of, the signing in these tests and every verification.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
// A fixed clock passed to verification so that exp comparisons never depend on the real time.
constexpr std::int64_t kNow = 1'800'000'000;

// A token with the given header and payload, signed with kKey.
std::string token_of(const nlohmann::json& header, const nlohmann::json& payload) {
  // Builds the signing input from the base64url of the dumped header and payload, then appends the
  // base64url HMAC-SHA256 of that input. Tokens forged here always carry a valid signature, so any
  // refusal comes from the header or claims.
  const std::string input =
      base64url_encode(header.dump()) + "." + base64url_encode(payload.dump());
  return input + "." + base64url_encode(hmac_sha256(kKey, input));
}

// Valid from kNow - 10 to kNow + 10, for the "authenticated" audience, with clinic and role under
// app_metadata.
nlohmann::json good_payload() {
  return {{"sub", "u1"},
          {"email", "a@b.uz"},
          {"session_id", "s1"},
          {"aud", "authenticated"},
          {"iat", kNow - 10},
          {"exp", kNow + 10},
          {"app_metadata", {{"clinic_id", "c1"}, {"role", "doctor"}}}};
}

TEST(AccessToken, SignedTokenRoundTrips) {
  AccessClaims c{"u1", "a@b.uz", "s1", "c1", "doctor", kNow, kNow + 3600};
  const auto v = verify_access_token(sign_access_token(c, kKey), kKey, kNow);
  ASSERT_TRUE(v.claims);
  EXPECT_EQ(v.claims->user_id, "u1");
  EXPECT_EQ(v.claims->clinic_id, "c1");
  EXPECT_EQ(v.claims->role, "doctor");
  EXPECT_EQ(v.claims->expires_at, kNow + 3600);
  // With the optional clinic and role cleared, the token must still verify, and clinic_id comes
  // back empty.
  c.clinic_id.reset();
  c.role.reset();
  const auto without = verify_access_token(sign_access_token(c, kKey), kKey, kNow);
  ASSERT_TRUE(without.claims);
  EXPECT_FALSE(without.claims->clinic_id);
}

TEST(AccessToken, RefusedTokens) {
  const nlohmann::json hs256 = {{"alg", "HS256"}, {"typ", "JWT"}};
  // Returns good_payload with one key replaced, or removed when the value passed is null
  // (nullptr).
  auto with = [](const char* key, nlohmann::json value) {
    auto p = good_payload();
    if (value.is_null())
      p.erase(key);
    else
      p[key] = std::move(value);
    return p;
  };
  struct Case {
    const char* what;
    std::string token;
    TokenProblem problem;
  };
  // The unmodified token is checked as accepted first, so each case below fails only because of
  // its one change.
  const std::string good = token_of(hs256, good_payload());
  // Only the other-key case is BadSignature. exp equal to kNow is Expired, so a token is no longer
  // valid at its exp second. A text, fractional or missing exp is Malformed, as are a wrong alg,
  // aud, part count or padding.
  const std::vector<Case> cases = {
      {"alg none", token_of({{"alg", "none"}}, good_payload()), TokenProblem::Malformed},
      {"alg lower case", token_of({{"alg", "hs256"}}, good_payload()), TokenProblem::Malformed},
      {"alg HS512", token_of({{"alg", "HS512"}}, good_payload()), TokenProblem::Malformed},
      {"no alg", token_of({{"typ", "JWT"}}, good_payload()), TokenProblem::Malformed},
      {"expired now", token_of(hs256, with("exp", kNow)), TokenProblem::Expired},
      {"exp as text", token_of(hs256, with("exp", "9999999999")), TokenProblem::Malformed},
      {"exp fractional", token_of(hs256, with("exp", 1.8e9 + 0.5)), TokenProblem::Malformed},
      {"no exp", token_of(hs256, with("exp", nullptr)), TokenProblem::Malformed},
      {"other audience", token_of(hs256, with("aud", "anon")), TokenProblem::Malformed},
      {"no subject", token_of(hs256, with("sub", nullptr)), TokenProblem::Malformed},
      {"empty session", token_of(hs256, with("session_id", "")), TokenProblem::Malformed},
      {"four parts", good + ".x", TokenProblem::Malformed},
      {"two parts", good.substr(0, good.rfind('.')), TokenProblem::Malformed},
      {"padded signature", good + "=", TokenProblem::Malformed},
      {"empty", "", TokenProblem::Malformed},
      {"other key",
       [&] {
         // Valid claims signed with a different key, so only the signature check can refuse it.
         AccessClaims c{"u1", "a@b.uz", "s1", "c1", "doctor", kNow, kNow + 10};
         return sign_access_token(c, "another key of enough length......");
       }(),
       TokenProblem::BadSignature},
  };
  EXPECT_TRUE(verify_access_token(good, kKey, kNow).claims);
  for (const auto& k : cases) {
    const auto v = verify_access_token(k.token, kKey, kNow);
    EXPECT_FALSE(v.claims) << k.what;
    EXPECT_EQ(v.problem, k.problem) << k.what;
  }
}

}  // namespace
}  // namespace tulpor::auth
