// Sign-in and the clinic API's authentication against the real binary: the sign-in protocol as
// the interface's JavaScript client speaks it, token rotation and revocation, the bearer check
// and permissions of /api/v1, the new-clinic wizard, patient magic links, the demo clinic and
// create-owner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "auth/crypto.h"
#include "auth/jwt.h"
#include "demo_clinic.h"
#include "http/query.h"
#include "http_client.h"
#include "server_process.h"
#include "test_database.h"
#include "token_claims.h"

namespace tulpor::testing {
namespace {

namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;
using bhttp::verb;
using nlohmann::json;

// The base roles in the order the demo writes its accounts. AuthDemo checks the first entries of
// demo-accounts.json against this order and expects two more doctors after them.
constexpr const char* kDemoRoles[] = {
    "clinic_owner", "clinic_admin",   "doctor",      "receptionist", "cashier",
    "pharmacist",   "lab_technician", "radiologist", "nurse",        "staff"};

// Reads the file as bytes. A missing file gives an empty string.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only the permission bits, so a file checks against 0600 directly. A failed stat gives 0, which
// fails that check instead of throwing.
unsigned mode_of(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    return 0;
  return st.st_mode & 0777;
}

// Runs one statement on the store of the server on `data_dir` from outside (the test's own
// connection): the first column of its rows, one a line, or "error: …".
std::string sql(const fs::path& data_dir, const std::string& statement) {
  // A DbError is turned into "error: …" text, so a failing statement shows up in the comparison
  // instead of aborting the test.
  std::string out;
  try {
    auto c = open_store(data_dir, tulpor::db::Connection::Mode::ReadWrite);
    auto st = c.prepare(statement);
    while (st.step()) {
      // Rows are joined by a newline only between them, so a one-row result such as a count
      // compares equal to plain "1".
      if (!out.empty())
        out += "\n";
      out += st.column_text(0);
    }
  } catch (const tulpor::db::DbError& e) {
    out = std::string("error: ") + e.what();
  }
  return out;
}

struct Reply {
  unsigned status;
  json body;
};

// A request as the JavaScript clients send it: JSON body, apikey, optional bearer token.
Reply call(std::uint16_t port, verb method, const std::string& target, const json& body = nullptr,
           const std::string& bearer = {}) {
  // These headers go with every request, as the clients send them: the JSON content type and the
  // publishable apikey.
  Headers headers = {{"Content-Type", "application/json;charset=UTF-8"},
                     {"apikey", "tulpor-local-publishable-key"}};
  if (!bearer.empty())
    headers.emplace_back("Authorization", "Bearer " + bearer);
  // A null body is sent as an empty body, not as the text "null".
  const auto r = fetch(port, method, target, body.is_null() ? "" : body.dump(), headers);
  // Parsed without exceptions, so a reply that is not JSON becomes a discarded value and the
  // checks on its fields fail instead of the test crashing.
  json parsed = r.body().empty() ? json(nullptr) : json::parse(r.body(), nullptr, false);
  return {r.result_int(), parsed};
}

Reply sign_in(std::uint16_t port, const std::string& email, const std::string& password) {
  // The empty gotrue_meta_security object is the field the client sends beside the credentials.
  return call(port, verb::post, "/auth/v1/token?grant_type=password",
              {{"email", email}, {"password", password}, {"gotrue_meta_security", json::object()}});
}

Reply refresh(std::uint16_t port, const std::string& token) {
  return call(port, verb::post, "/auth/v1/token?grant_type=refresh_token",
              {{"refresh_token", token}});
}

// A form that passes every check. The validation test changes one field at a time from it.
json clinic_form(const std::string& name, const std::string& slug) {
  return {{"clinicName", name},
          {"slug", slug},
          {"country", "UZ"},
          {"timezone", "Asia/Tashkent"},
          {"defaultLocale", "uz-Latn"},
          {"organizationType", "clinic"},
          {"staffCountBucket", "1-3"},
          {"primaryColor", "#2563EB"}};
}

// One demo server for the suite: a clinic with one account per base role, sign-up on.
class AuthTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Suite state is created once and shared. Its tests leave accounts and clinics behind, so each
    // test picks its own e-mails and slugs.
    dir_ = std::make_unique<TempDir>();
    // The demo clinic as --demo makes it, no account signed in yet (the demo start itself is
    // tested by AuthDemo).
    clinic::copy_prepared_demo(data());
    // The development server's origin is given, as a clinic gives the address of its interface:
    // the sign-in routes send browsers back only to listed origins.
    server_ = std::make_unique<ServerProcess>(
        data(), std::vector<std::string>{"--demo", "--cors-origin", "tulpor-app://localhost",
                                         "--cors-origin", "http://localhost:5173"});
    for (const auto& a : json::parse(read_file(data() / "demo-accounts.json")))
      if (a.contains("email"))  // the rest are shift operators' PIN entries
        passwords_.emplace(a["role"].get<std::string>(),
                           a["password"].get<std::string>());  // the first account of each role
  }
  // The server is stopped before its data folder is removed.
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
  }
  static fs::path data() { return dir_->path() / "data"; }
  static std::uint16_t port() { return server_->port(); }
  // The server's signing key, read from its data. The bad-token test signs tokens with it that
  // differ from real ones only in their claims.
  static std::string key() { return signing_key(data()); }
  // Each call signs in anew and so makes a separate session. The logout test relies on this to
  // hold two sessions of one account.
  static json session_of(const std::string& role) {
    auto r = sign_in(port(), role + "@demo.tulpor.uz", passwords_.at(role));
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
  // A fresh account through sign-up (on with --demo); its session.
  static json new_account(const std::string& email) {
    auto r =
        call(port(), verb::post, "/auth/v1/signup",
             {{"email", email}, {"password", "correct horse battery"}, {"data", json::object()}});
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<ServerProcess> server_;
  static std::map<std::string, std::string> passwords_;
};
std::unique_ptr<TempDir> AuthTest::dir_;
std::unique_ptr<ServerProcess> AuthTest::server_;
std::map<std::string, std::string> AuthTest::passwords_;

TEST_F(AuthTest, PasswordGrantGivesASessionWithTheClinicClaims) {
  const json s = session_of("doctor");
  EXPECT_EQ(s["token_type"], "bearer");
  // The access token lives 3600 seconds.
  EXPECT_EQ(s["expires_in"], 3600);
  EXPECT_FALSE(s["refresh_token"].get<std::string>().empty());
  EXPECT_EQ(s["user"]["email"], "doctor@demo.tulpor.uz");
  EXPECT_EQ(s["user"]["aud"], "authenticated");
  EXPECT_EQ(s["user"]["app_metadata"]["role"], "doctor");
  const std::string clinic = s["user"]["app_metadata"]["clinic_id"];
  // The clinic in the metadata is the demo clinic's row in the store.
  EXPECT_EQ(sql(data(), "SELECT name FROM clinics WHERE id = '" + clinic + "'"), "Demo klinika");

  const json claims = payload_of(s["access_token"]);
  EXPECT_EQ(claims["sub"], s["user"]["id"]);
  EXPECT_EQ(claims["email"], "doctor@demo.tulpor.uz");
  EXPECT_EQ(claims["aud"], "authenticated");
  EXPECT_EQ(claims["role"], "authenticated");
  // The token's lifetime matches expires_in, and its expiry is the session's expires_at.
  EXPECT_EQ(claims["exp"].get<long>() - claims["iat"].get<long>(), 3600);
  EXPECT_EQ(claims["exp"], s["expires_at"]);
  EXPECT_EQ(claims["app_metadata"]["clinic_id"], clinic);
  EXPECT_EQ(claims["app_metadata"]["role"], "doctor");
  // The token's session_id names a live, unrevoked row in auth_sessions.
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM auth_sessions WHERE id = '" +
                            claims["session_id"].get<std::string>() + "' AND revoked_at IS NULL"),
            "1");

  // The e-mail is matched without regard to case and surrounding blanks.
  EXPECT_EQ(sign_in(port(), "  Doctor@Demo.Tulpor.UZ ", passwords_.at("doctor")).status, 200u);

  const auto me = call(port(), verb::get, "/auth/v1/user", nullptr, s["access_token"]);
  EXPECT_EQ(me.status, 200u);
  EXPECT_EQ(me.body["id"], s["user"]["id"]);
}

TEST_F(AuthTest, WrongCredentialsGetTheClientsErrorShape) {
  // The same body for a wrong password, another account's password and an unknown e-mail, so the
  // reply does not tell which of them was wrong.
  const json expected = {
      {"code", 400}, {"error_code", "invalid_credentials"}, {"msg", "Email yoki parol noto‘g‘ri"}};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"doctor@demo.tulpor.uz", "wrong password"},
      {"doctor@demo.tulpor.uz", passwords_.at("nurse")},
      {"nobody@demo.tulpor.uz", passwords_.at("doctor")},
  };
  for (const auto& [email, password] : cases) {
    const auto r = sign_in(port(), email, password);
    EXPECT_EQ(r.status, 400u) << email;
    EXPECT_EQ(r.body, expected) << email;
  }
}

TEST_F(AuthTest, RefreshRotatesAndAReusedTokenEndsTheSession) {
  const json first = session_of("cashier");
  // Rotation gives a new refresh token in the same session.
  const auto second = refresh(port(), first["refresh_token"]);
  ASSERT_EQ(second.status, 200u) << second.body;
  EXPECT_NE(second.body["refresh_token"], first["refresh_token"]);
  EXPECT_EQ(payload_of(second.body["access_token"])["session_id"],
            payload_of(first["access_token"])["session_id"]);
  EXPECT_EQ(call(port(), verb::get, "/api/v1/auth/me", nullptr, second.body["access_token"]).status,
            200u);

  // The old token again at once (the answer was lost on the way): the same successor, with an
  // access token that works.
  const auto retried = refresh(port(), first["refresh_token"]);
  ASSERT_EQ(retried.status, 200u) << retried.body;
  EXPECT_EQ(retried.body["refresh_token"], second.body["refresh_token"]);
  EXPECT_EQ(payload_of(retried.body["access_token"])["session_id"],
            payload_of(first["access_token"])["session_id"]);
  EXPECT_EQ(
      call(port(), verb::get, "/api/v1/auth/me", nullptr, retried.body["access_token"]).status,
      200u);

  // Later than the reuse interval (the rotation moved into the past): refused, and the whole
  // session ends with it.
  sql(data(),
      "UPDATE refresh_tokens SET used_at = '2000-01-01T00:00:00.000Z' WHERE token_hash = '" +
          tulpor::auth::sha256_hex(first["refresh_token"].get<std::string>()) + "'");
  // Once the first use lies outside the reuse interval, the old token is refused with its own
  // error code.
  const auto reused = refresh(port(), first["refresh_token"]);
  EXPECT_EQ(reused.status, 400u);
  EXPECT_EQ(reused.body["error_code"], "refresh_token_already_used");
  EXPECT_EQ(reused.body["msg"], "Sessiya kaliti allaqachon ishlatilgan: qayta kiring");

  // That reuse ended the session: the successor is now unknown, and its access token is refused on
  // both surfaces, each with its own shape (403 with error_code under /auth/v1, 401 with the error
  // envelope under /api/v1).
  const auto newest = refresh(port(), second.body["refresh_token"]);
  EXPECT_EQ(newest.status, 400u);
  EXPECT_EQ(newest.body["error_code"], "refresh_token_not_found");
  const auto user = call(port(), verb::get, "/auth/v1/user", nullptr, second.body["access_token"]);
  EXPECT_EQ(user.status, 403u);
  EXPECT_EQ(user.body["error_code"], "session_not_found");
  const auto api = call(port(), verb::get, "/api/v1/auth/me", nullptr, second.body["access_token"]);
  EXPECT_EQ(api.status, 401u);
  EXPECT_EQ(api.body["error"]["code"], "UNAUTHORIZED");

  // A token that was never issued gets the plain not-found code.
  EXPECT_EQ(refresh(port(), "never-issued").body["error_code"], "refresh_token_not_found");
}

TEST_F(AuthTest, TwoTabsRefreshingTheSameTokenAtOnceBothGetTheSameSuccessor) {
  // Three rounds give the two concurrent refreshes more than one chance to meet.
  for (int round = 0; round < 3; ++round) {
    const json s = session_of("pharmacist");
    std::array<Reply, 2> replies{};
    {
      std::vector<std::thread> tabs;
      for (auto& reply : replies)
        tabs.emplace_back([&reply, &s] { reply = refresh(port(), s["refresh_token"]); });
      for (auto& t : tabs)
        t.join();
    }
    for (const auto& r : replies) {
      ASSERT_EQ(r.status, 200u) << r.body;
      EXPECT_EQ(call(port(), verb::get, "/api/v1/auth/me", nullptr, r.body["access_token"]).status,
                200u);
    }
    EXPECT_EQ(replies[0].body["refresh_token"], replies[1].body["refresh_token"]);
    EXPECT_NE(replies[0].body["refresh_token"], s["refresh_token"]);
    // The successor rotates on as usual, and a retry of the first token then gets the newest one.
    const auto third = refresh(port(), replies[0].body["refresh_token"]);
    ASSERT_EQ(third.status, 200u) << third.body;
    // A late retry of the original token gets the newest successor (`third`), not the one the two
    // tabs got first.
    const auto late_tab = refresh(port(), s["refresh_token"]);
    ASSERT_EQ(late_tab.status, 200u) << late_tab.body;
    EXPECT_EQ(late_tab.body["refresh_token"], third.body["refresh_token"]);
  }
}

// The scope decides which sessions end: "local" ends the caller's, "others" ends every other, and
// "global" ends both.
TEST_F(AuthTest, LogoutScopesEndTheRightSessions) {
  struct Case {
    std::string scope;
    bool this_survives;
    bool other_survives;
  };
  const std::vector<Case> cases = {
      {"local", false, true}, {"others", true, false}, {"global", false, false}};
  for (const auto& k : cases) {
    // Two separate sessions of the same account.
    const json here = session_of("nurse"), other = session_of("nurse");
    const auto r =
        call(port(), verb::post, "/auth/v1/logout?scope=" + k.scope, nullptr, here["access_token"]);
    EXPECT_EQ(r.status, 204u) << k.scope;
    auto alive = [](const json& s) {
      return call(port(), verb::get, "/api/v1/auth/me", nullptr, s["access_token"]).status == 200u;
    };
    EXPECT_EQ(alive(here), k.this_survives) << k.scope;
    EXPECT_EQ(alive(other), k.other_survives) << k.scope;
    // The refresh tokens follow their access tokens: a session that ended refreshes no more.
    EXPECT_EQ(refresh(port(), here["refresh_token"]).status == 200u, k.this_survives) << k.scope;
    EXPECT_EQ(refresh(port(), other["refresh_token"]).status == 200u, k.other_survives) << k.scope;
  }
  const auto after = sign_in(port(), "nurse@demo.tulpor.uz", passwords_.at("nurse"));
  EXPECT_EQ(after.status, 200u);  // signing out ends sessions, not the account
}

TEST_F(AuthTest, BadTokensAreRefusedWithTheEnvelope) {
  const json s = session_of("receptionist");
  const std::string good = s["access_token"];
  // The claims of a real token. Each case below changes one thing in them or in the token.
  const tulpor::auth::AccessClaims c = claims_of(good);

  auto owner = c;
  owner.role = "clinic_owner";
  // The payload of a token claiming the owner role, spliced into the real token.
  const std::string forged_payload = tulpor::auth::sign_access_token(owner, "another key");
  // The positions of the two dots that split header, payload and signature.
  const auto dot1 = good.find('.'), dot2 = good.find('.', dot1 + 1);
  const auto f1 = forged_payload.find('.'), f2 = forged_payload.find('.', f1 + 1);
  // The real header and signature around the forged payload, so the signature no longer matches
  // the payload.
  const std::string tampered =
      good.substr(0, dot1) + forged_payload.substr(f1, f2 - f1) + good.substr(dot2);
  // An "alg none" header with the forged payload and an empty signature after the last dot.
  const std::string none = tulpor::auth::base64url_encode(R"({"alg":"none","typ":"JWT"})") +
                           forged_payload.substr(f1, f2 - f1) + ".";
  auto expired = c;
  // Issued two hours earlier and expiring a second before the real issue time, so it has expired
  // at any check made now.
  expired.issued_at -= 7200;
  expired.expires_at = c.issued_at - 1;
  auto elsewhere = c;
  // A clinic id made up at random: correctly signed, yet still refused.
  elsewhere.clinic_id = tulpor::auth::new_uuid();

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"no token", ""},
      {"not a token", "garbage"},
      {"changed payload", tampered},
      {"wrong key", tulpor::auth::sign_access_token(c, "another key")},
      {"alg none", none},
      {"expired, right key", tulpor::auth::sign_access_token(expired, key())},
      {"another clinic, right key", tulpor::auth::sign_access_token(elsewhere, key())},
      {"truncated signature", good.substr(0, good.size() - 3)},
  };
  for (const auto& [what, token] : cases) {
    const auto r = call(port(), verb::get, "/api/v1/auth/me", nullptr, token);
    EXPECT_EQ(r.status, 401u) << what;
    EXPECT_EQ(r.body["error"]["code"], "UNAUTHORIZED") << what;
    // Every case but the empty one is also refused on /auth/v1/user, with its 403.
    if (!token.empty()) {
      EXPECT_EQ(call(port(), verb::get, "/auth/v1/user", nullptr, token).status, 403u) << what;
    }
  }
  // The same forging with the right key and unchanged claims is accepted: the cases above fail
  // for what they change, not for how the test builds tokens.
  EXPECT_EQ(
      call(port(), verb::get, "/api/v1/auth/me", nullptr, tulpor::auth::sign_access_token(c, key()))
          .status,
      200u);
}

TEST_F(AuthTest, PermissionsDecideWhoReadsTheClinicSettings) {
  // Only the owner and the admin read the clinic settings.
  const std::map<std::string, unsigned> expected = {
      {"clinic_owner", 200}, {"clinic_admin", 200}, {"doctor", 403},
      {"cashier", 403},      {"staff", 403},
  };
  for (const auto& [role, status] : expected) {
    const json s = session_of(role);
    const auto r = call(port(), verb::get, "/api/v1/clinic", nullptr, s["access_token"]);
    EXPECT_EQ(r.status, status) << role;
    if (status == 403)
      EXPECT_EQ(r.body["error"]["code"], "FORBIDDEN") << role;
    else
      EXPECT_EQ(r.body["name"], "Demo klinika") << role;
  }
}

TEST_F(AuthTest, MeReportsRolePermissionsAndClinic) {
  const json owner = call(port(), verb::get, "/api/v1/auth/me", nullptr,
                          session_of("clinic_owner")["access_token"])
                         .body;
  EXPECT_EQ(owner["role"], "clinic_owner");
  EXPECT_EQ(owner["full_name"], "Demo Egasi");
  EXPECT_EQ(owner["clinic"]["name"], "Demo klinika");
  EXPECT_TRUE(owner["clinic"].contains("receipt_settings"));
  const auto& held = owner["permissions"];
  // The owner holds the permission to manage permissions.
  EXPECT_NE(std::find(held.begin(), held.end(), "staff.manage_permissions"), held.end());

  const json cashier =
      call(port(), verb::get, "/api/v1/auth/me", nullptr, session_of("cashier")["access_token"])
          .body;
  const auto& some = cashier["permissions"];
  // The cashier holds accept_payment but not settings.view, and fewer permissions than the owner
  // in all.
  EXPECT_NE(std::find(some.begin(), some.end(), "cashier.accept_payment"), some.end());
  EXPECT_EQ(std::find(some.begin(), some.end(), "settings.view"), some.end());
  EXPECT_LT(some.size(), held.size());
}

TEST_F(AuthTest, OnboardingCreatesOneClinicPerUserAndTheNextTokenCarriesIt) {
  const json s = new_account("founder@example.uz");
  // A fresh account belongs to no clinic: it has no clinic in its metadata, no clinic and no
  // permissions in /me, and 403 on the settings.
  EXPECT_FALSE(s["user"]["app_metadata"].contains("clinic_id"));
  const std::string token = s["access_token"];
  auto me = call(port(), verb::get, "/api/v1/auth/me", nullptr, token);
  EXPECT_EQ(me.body["clinic"], nullptr);
  EXPECT_EQ(me.body["permissions"], json::array());
  EXPECT_EQ(call(port(), verb::get, "/api/v1/clinic", nullptr, token).status, 403u);

  // The blanks around the name are trimmed: the clinic is stored as "Klinika NUR".
  json form = clinic_form("  Klinika NUR  ", "klinika-nur");
  form["clinic_id"] = "somebody-elses";  // ignored: the clinic is never taken from the body
  const auto made = call(port(), verb::post, "/api/v1/auth/onboarding", form, token);
  ASSERT_EQ(made.status, 201u) << made.body;
  EXPECT_EQ(made.body["clinic"]["name"], "Klinika NUR");
  const std::string clinic_id = made.body["clinic"]["id"];
  EXPECT_NE(clinic_id, "somebody-elses");

  // The wizard finishing again (its session refresh failed): the same clinic, nothing new, with
  // the old token and with a new one alike.
  const auto again = call(port(), verb::post, "/api/v1/auth/onboarding",
                          clinic_form("Boshqa", "boshqa-klinika"), token);
  EXPECT_EQ(again.status, 201u) << again.body;
  EXPECT_EQ(again.body, made.body);
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM clinics WHERE slug = 'boshqa-klinika'"), "0");

  // The refreshed token is the first one to carry the new clinic and the owner role.
  const auto next = refresh(port(), s["refresh_token"]);
  ASSERT_EQ(next.status, 200u);
  const auto with_clinic =
      call(port(), verb::post, "/api/v1/auth/onboarding", clinic_form("Klinika NUR", "klinika-nur"),
           next.body["access_token"]);
  EXPECT_EQ(with_clinic.status, 201u) << with_clinic.body;
  EXPECT_EQ(with_clinic.body["clinic"]["id"], clinic_id);
  // Finishing the wizard three times left exactly one membership.
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM clinic_members WHERE user_id = '" +
                            s["user"]["id"].get<std::string>() + "'"),
            "1");
  const json claims = payload_of(next.body["access_token"]);
  EXPECT_EQ(claims["app_metadata"]["clinic_id"], clinic_id);
  EXPECT_EQ(claims["app_metadata"]["role"], "clinic_owner");
  const auto settings =
      call(port(), verb::get, "/api/v1/clinic", nullptr, next.body["access_token"]);
  EXPECT_EQ(settings.status, 200u);
  EXPECT_EQ(settings.body["slug"], "klinika-nur");
  EXPECT_EQ(settings.body["timezone"], "Asia/Tashkent");

  // Another founder cannot take the slug.
  const json other = new_account("second@example.uz");
  const auto taken = call(port(), verb::post, "/api/v1/auth/onboarding",
                          clinic_form("Nur 2", "klinika-nur"), other["access_token"]);
  EXPECT_EQ(taken.status, 409u);
  EXPECT_EQ(taken.body["error"]["code"], "SLUG_TAKEN");
  EXPECT_FALSE(taken.body["error"]["message"].get<std::string>().empty());

  // A member who did not create their clinic, and an owner of a clinic somebody else created
  // (the owner's role given to another account), still get 409.
  const json owner_by_grant = new_account("granted-owner@example.uz");
  // The owner's role is granted directly in the store, so this account is an owner of a clinic it
  // did not create.
  sql(data(), "INSERT INTO clinic_members (clinic_id, user_id, role) VALUES ('" + clinic_id +
                  "', '" + owner_by_grant["user"]["id"].get<std::string>() + "', 'clinic_owner')");
  // Both a demo doctor and the granted owner get ALREADY_HAS_CLINIC. The "same clinic back" answer
  // is given only to the clinic's founder.
  for (const auto& bearer : {session_of("doctor")["access_token"].get<std::string>(),
                             owner_by_grant["access_token"].get<std::string>()}) {
    const auto refused = call(port(), verb::post, "/api/v1/auth/onboarding",
                              clinic_form("Uchinchi", "uchinchi-klinika"), bearer);
    EXPECT_EQ(refused.status, 409u) << refused.body;
    EXPECT_EQ(refused.body["error"]["code"], "ALREADY_HAS_CLINIC");
  }
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM clinics WHERE slug = 'uchinchi-klinika'"), "0");
}

TEST_F(AuthTest, OnboardingRefusesABadFormAndChangesNothing) {
  const json s = new_account("careful@example.uz");
  struct Case {
    std::string field;
    json value;  // null: leave the field out
  };
  // One field is changed or removed per case, and the reply must name exactly that field. Among
  // the cases: slugs of two letters, in upper case, with a space and of 61 letters, and colours
  // that are not six hex digits.
  const std::vector<Case> cases = {
      {"clinicName", " A "},
      {"clinicName", nullptr},
      {"clinicName", 42},
      {"slug", "ab"},
      {"slug", "Klinika-Nur"},
      {"slug", "klinika nur"},
      {"slug", std::string(61, 'a')},
      {"country", "US"},
      {"timezone", "Europe/Moscow"},
      {"defaultLocale", "de"},
      {"organizationType", "spa"},
      {"staffCountBucket", "100+"},
      {"primaryColor", "blue"},
      {"primaryColor", "#2563E"},
      {"primaryColor", "#GG63EB"},
  };
  const std::string before = sql(data(), "SELECT count(*) FROM clinics");
  for (const auto& k : cases) {
    json form = clinic_form("Klinika Shifo", "klinika-shifo");
    if (k.value.is_null())
      form.erase(k.field);
    else
      form[k.field] = k.value;
    const auto r = call(port(), verb::post, "/api/v1/auth/onboarding", form, s["access_token"]);
    EXPECT_EQ(r.status, 422u) << k.field << " " << k.value;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR") << k.field;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(k.field)) << r.body;
    EXPECT_EQ(r.body["error"]["details"]["fieldErrors"].size(), 1u) << r.body;
  }
  // A body that is a JSON array instead of an object is refused as well.
  const auto array_body =
      call(port(), verb::post, "/api/v1/auth/onboarding", json::array(), s["access_token"]);
  EXPECT_EQ(array_body.status, 422u);
  // No refused form left a clinic or a membership behind.
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM clinics"), before);
  EXPECT_EQ(sql(data(),
                "SELECT count(*) FROM clinic_members m JOIN users u ON u.id = m.user_id "
                "WHERE u.email = 'careful@example.uz'"),
            "0");
}

TEST_F(AuthTest, ATokenOfOneClinicOnlyEverSeesThatClinic) {
  const json a = new_account("owner-a@example.uz");
  const json b = new_account("owner-b@example.uz");
  ASSERT_EQ(call(port(), verb::post, "/api/v1/auth/onboarding", clinic_form("Alfa", "alfa-klinika"),
                 a["access_token"])
                .status,
            201u);
  ASSERT_EQ(call(port(), verb::post, "/api/v1/auth/onboarding", clinic_form("Beta", "beta-klinika"),
                 b["access_token"])
                .status,
            201u);
  // A's refreshed token carries A's clinic.
  const std::string token_a = refresh(port(), a["refresh_token"]).body["access_token"];
  const std::string clinic_b = sql(data(), "SELECT id FROM clinics WHERE slug = 'beta-klinika'");

  // B's id in the query and in the body is ignored: the token's clinic decides, and A is returned.
  const auto mine = call(port(), verb::get, "/api/v1/clinic?clinic_id=" + clinic_b,
                         json{{"clinic_id", clinic_b}}, token_a);
  EXPECT_EQ(mine.body["name"], "Alfa");
  const auto me = call(port(), verb::get, "/api/v1/auth/me", nullptr, token_a);
  EXPECT_EQ(me.body["clinic"]["name"], "Alfa");
  // A member of A cannot found or join B through the wizard either: A's founder finishing the
  // wizard again gets A back.
  const auto join = call(port(), verb::post, "/api/v1/auth/onboarding",
                         clinic_form("Beta", "beta-klinika"), token_a);
  EXPECT_EQ(join.status, 201u);
  EXPECT_EQ(join.body["clinic"]["name"], "Alfa");
  EXPECT_NE(join.body["clinic"]["id"], clinic_b);
  EXPECT_EQ(sql(data(), "SELECT name FROM clinics WHERE id = '" + clinic_b + "'"), "Beta");
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM clinic_members WHERE clinic_id = '" + clinic_b + "'"),
            "1");
}

TEST_F(AuthTest, SignUpCreatesAConfirmedAccountAndRefusesDuplicatesAndShortPasswords) {
  const json s = new_account("New.Person@Example.uz");
  // The e-mail is stored in lower case, and the account is confirmed at once.
  EXPECT_EQ(s["user"]["email"], "new.person@example.uz");
  EXPECT_FALSE(s["user"]["email_confirmed_at"].is_null());
  EXPECT_EQ(sign_in(port(), "new.person@example.uz", "correct horse battery").status, 200u);

  const auto dup = call(port(), verb::post, "/auth/v1/signup",
                        {{"email", "new.person@example.uz"}, {"password", "another password"}});
  // The same e-mail again is refused; so is a short password, which creates no user.
  EXPECT_EQ(dup.status, 422u);
  EXPECT_EQ(dup.body["error_code"], "user_already_exists");
  const auto weak = call(port(), verb::post, "/auth/v1/signup",
                         {{"email", "weak@example.uz"}, {"password", "short"}});
  EXPECT_EQ(weak.status, 422u);
  EXPECT_EQ(weak.body["error_code"], "weak_password");
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM users WHERE email = 'weak@example.uz'"), "0");
}

TEST_F(AuthTest, MagicTokenIsSingleUseAndExpires) {
  const std::string clinic = sql(data(), "SELECT id FROM clinics WHERE slug = 'demo-klinika'");
  // The store keeps only the SHA-256 of a magic token; the raw token is what the client sends.
  // expires_at is in Unix seconds.
  auto insert = [&](const std::string& token, const std::string& patient, long expires_at) {
    sql(data(),
        "INSERT INTO patient_magic_tokens (id, clinic_id, patient_id, token_hash, "
        "expires_at) VALUES ('" +
            tulpor::auth::new_uuid() + "', '" + clinic + "', '" + patient + "', '" +
            tulpor::auth::sha256_hex(token) + "', " + std::to_string(expires_at) + ")");
  };
  const long now = static_cast<long>(std::time(nullptr));
  // One token is valid for five minutes and one expired a second ago.
  insert("fresh-token", "patient-1", now + 300);
  insert("stale-token", "patient-2", now - 1);
  const std::string path = "/api/v1/public-bot/magic-token/consume";

  const auto ok = call(port(), verb::post, path, {{"token", "fresh-token"}});
  ASSERT_EQ(ok.status, 200u) << ok.body;
  EXPECT_EQ(ok.body["patient_id"], "patient-1");
  EXPECT_EQ(ok.body["clinic_id"], clinic);
  // Consuming a token creates a patient login for the token's patient.
  EXPECT_EQ(sql(data(), "SELECT patient_id FROM patient_logins WHERE id = '" +
                            ok.body["patient_login_id"].get<std::string>() + "'"),
            "patient-1");

  // A second use, an expired token and an unknown token are 401; a missing token or one that is
  // not a string is 422.
  const std::vector<std::pair<json, unsigned>> refused = {
      {{{"token", "fresh-token"}}, 401},  // second use
      {{{"token", "stale-token"}}, 401},  // expired
      {{{"token", "never-made"}}, 401},  {json::object(), 422}, {{{"token", 7}}, 422},
  };
  for (const auto& [body, status] : refused) {
    const auto r = call(port(), verb::post, path, body);
    EXPECT_EQ(r.status, status) << body;
    EXPECT_FALSE(r.body["error"]["message"].get<std::string>().empty()) << body;
  }
  // Only the one successful use made a login.
  EXPECT_EQ(sql(data(), "SELECT count(*) FROM patient_logins"), "1");
}

TEST_F(AuthTest, SettingsAndAuthorizeWithoutAProvider) {
  const auto settings = call(port(), verb::get, "/auth/v1/settings");
  EXPECT_EQ(settings.status, 200u);
  EXPECT_EQ(settings.body["disable_signup"], false);
  EXPECT_EQ(settings.body["external"]["google"], false);
  EXPECT_EQ(settings.body["external"]["email"], true);

  // The browser goes back to the page that asked, with the error where the client reads it.
  for (const std::string back : {"tulpor://auth-callback", "http://localhost:5173/login"}) {
    const auto r = fetch(
        port(), verb::get,
        "/auth/v1/authorize?provider=google&redirect_to=" +
            (back.starts_with("tulpor") ? std::string("tulpor%3A%2F%2Fauth-callback")
                                        : std::string("http%3A%2F%2Flocalhost%3A5173%2Flogin")));
    ASSERT_EQ(r.result_int(), 302u) << r.body();
    const std::string location(r[bhttp::field::location]);
    // The error goes in the fragment after "#", which is parsed here like a query string.
    ASSERT_TRUE(location.starts_with(back + "#")) << location;
    const auto fragment = tulpor::http::QueryParams::parse(location.substr(back.size() + 1));
    EXPECT_EQ(fragment.get("error"), "provider_disabled");
    EXPECT_EQ(fragment.get("error_code"), "provider_disabled");
    EXPECT_EQ(fragment.get("error_description"), "Bu serverda Google orqali kirish yoqilmagan");
  }
  // Nowhere safe to go back to: a page, not bare JSON.
  const auto nowhere =
      fetch(port(), verb::get,
            "/auth/v1/authorize?provider=google&redirect_to=https%3A%2F%2Fevil.example");
  EXPECT_EQ(nowhere.result_int(), 400u);
  EXPECT_TRUE(std::string(nowhere[bhttp::field::content_type]).starts_with("text/html"));
  EXPECT_TRUE(nowhere[bhttp::field::location].empty());
}

// The signing secret is an owner-only file on SQLite; on PostgreSQL every instance reads it from
// the store, and no copy is left in the data folder.
TEST_F(AuthTest, SecretsAreOwnerOnly) {
  if (on_postgres()) {
    EXPECT_FALSE(fs::exists(data() / "jwt-secret"));
  } else {
    EXPECT_EQ(mode_of(data() / "jwt-secret"), 0600u);
  }
  EXPECT_EQ(mode_of(data() / "demo-accounts.json"), 0600u);
  // The signing key is at least 64 characters long.
  EXPECT_GE(key().size(), 64u);
}

TEST(AuthDemo, DemoStartPrintsPasswordsOnceAndASecondStartCreatesNothing) {
  // A server and data folder of its own, so that the first start of the demo is observed.
  TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string printed;
  {
    ServerProcess server(data, {"--demo"});
    // Stopped with SIGTERM; a clean exit is 0, and what it printed is read afterwards.
    ASSERT_EQ(server.stop(SIGTERM), 0);
    printed = server.stdout_after_exit();
  }
  // The sign-in accounts (one per base role, then two more doctors); the shift operators' PIN
  // entries beside them are tested with them.
  json accounts = json::array();
  for (const auto& entry : json::parse(read_file(data / "demo-accounts.json")))
    if (entry.contains("email"))
      accounts.push_back(entry);
  ASSERT_EQ(accounts.size(), std::size(kDemoRoles) + 2);
  for (std::size_t i = std::size(kDemoRoles); i < accounts.size(); ++i) {
    EXPECT_EQ(accounts[i]["role"], "doctor");
    // The extra doctors are numbered from 2: at index 10 "doctor2", at index 11 "doctor3".
    EXPECT_EQ(accounts[i]["email"],
              "doctor" + std::to_string(i - std::size(kDemoRoles) + 2) + "@demo.tulpor.uz");
    EXPECT_NE(printed.find(accounts[i]["password"].get<std::string>()), std::string::npos);
  }
  for (std::size_t i = 0; i < std::size(kDemoRoles); ++i) {
    EXPECT_EQ(accounts[i]["role"], kDemoRoles[i]);
    EXPECT_EQ(accounts[i]["email"], std::string(kDemoRoles[i]) + "@demo.tulpor.uz");
    const std::string password = accounts[i]["password"];
    EXPECT_GE(password.size(), 12u);
    EXPECT_NE(printed.find(password), std::string::npos) << kDemoRoles[i];
  }
  // What the first start left behind, to be compared after the second.
  const std::string file_before = read_file(data / "demo-accounts.json");
  const std::string users_before = sql(data, "SELECT id FROM users ORDER BY id");

  ServerProcess again(data, {"--demo"});
  // Index 2 is the doctor's account in kDemoRoles order, and its password still signs in.
  EXPECT_EQ(sign_in(again.port(), "doctor@demo.tulpor.uz", accounts[2]["password"]).status, 200u);
  ASSERT_EQ(again.stop(SIGTERM), 0);
  const std::string second_output = again.stdout_after_exit();
  // The second start prints no password.
  for (const auto& a : accounts)
    EXPECT_EQ(second_output.find(a["password"].get<std::string>()), std::string::npos);
  EXPECT_EQ(read_file(data / "demo-accounts.json"), file_before);
  EXPECT_EQ(sql(data, "SELECT id FROM users ORDER BY id"), users_before);
  EXPECT_EQ(sql(data, "SELECT count(*) FROM clinics"), "1");
}

TEST(AuthDemo, SignUpIsOffWithoutDemo) {
  // A plain start without --demo or --allow-signup.
  TempDir dir;
  ServerProcess server(dir.path() / "data");
  const auto r = call(server.port(), verb::post, "/auth/v1/signup",
                      {{"email", "someone@example.uz"}, {"password", "long enough password"}});
  EXPECT_EQ(r.status, 422u);
  EXPECT_EQ(r.body["error_code"], "signup_disabled");
  EXPECT_FALSE(fs::exists(dir.path() / "data" / "demo-accounts.json"));
  EXPECT_EQ(sql(dir.path() / "data", "SELECT count(*) FROM users"), "0");
  if (!on_postgres()) {
    EXPECT_EQ(mode_of(dir.path() / "data" / "jwt-secret"), 0600u);
  }
}

TEST(AuthLifetime, AnAccessTokenPastItsLifetimeIsRefusedButTheSessionRefreshes) {
  TempDir dir;
  // An access lifetime of 0 seconds makes every token expired on arrival.
  ServerProcess server(dir.path() / "data", {"--allow-signup"},
                       {{"TULPOR_ACCESS_TOKEN_SECONDS", "0"}});
  const auto s = call(server.port(), verb::post, "/auth/v1/signup",
                      {{"email", "brief@example.uz"}, {"password", "long enough password"}});
  ASSERT_EQ(s.status, 200u) << s.body;
  EXPECT_EQ(s.body["expires_in"], 0);
  const auto me =
      call(server.port(), verb::get, "/api/v1/auth/me", nullptr, s.body["access_token"]);
  EXPECT_EQ(me.status, 401u);
  EXPECT_EQ(me.body["error"]["code"], "UNAUTHORIZED");
  // The session is fine, and the answer says that the token has expired.
  EXPECT_EQ(me.body["error"]["message"], "Sessiya muddati tugagan, qayta kiring");
  const auto user =
      call(server.port(), verb::get, "/auth/v1/user", nullptr, s.body["access_token"]);
  EXPECT_EQ(user.status, 403u);
  EXPECT_EQ(user.body["error_code"], "bad_jwt");
  // Only the access token has expired; the refresh token still renews the session.
  EXPECT_EQ(refresh(server.port(), s.body["refresh_token"]).status, 200u);
}

TEST(AuthCreateOwner, CreatesAnAccountWithoutAClinic) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
  };
  // The password comes on stdin. The cases are a short password, an invalid e-mail and no e-mail
  // (each exit 2), a valid account (0), and the same e-mail in other case (1), which is refused
  // because the address is already taken.
  const std::vector<Case> cases = {
      {{"create-owner", "--email", "boss@example.uz", "--data-dir", data}, "short\n", 2},
      {{"create-owner", "--email", "not-an-email", "--data-dir", data}, "long enough pw\n", 2},
      {{"create-owner", "--data-dir", data}, "long enough pw\n", 2},
      {{"create-owner", "--email", "boss@example.uz", "--data-dir", data}, "long enough pw\n", 0},
      {{"create-owner", "--email", "Boss@example.uz", "--data-dir", data}, "another pw 123\n", 1},
  };
  for (const auto& k : cases) {
    const auto r = run_server(k.args, std::chrono::seconds(20), k.input);
    EXPECT_EQ(r.exit_code, k.exit_code) << k.input << r.err;
    // The password never appears in stderr.
    EXPECT_EQ(r.err.find("long enough pw"), std::string::npos);
  }
  ServerProcess server(dir.path() / "data");
  const auto s = sign_in(server.port(), "boss@example.uz", "long enough pw");
  ASSERT_EQ(s.status, 200u) << s.body;
  const auto me =
      call(server.port(), verb::get, "/api/v1/auth/me", nullptr, s.body["access_token"]);
  EXPECT_EQ(me.body["clinic"], nullptr);
  // The refused run set no other password.
  EXPECT_EQ(sign_in(server.port(), "boss@example.uz", "another pw 123").status, 400u);
}

}  // namespace
}  // namespace tulpor::testing
