// Google sign-in against a stand-in OpenID provider on a loopback port: the authorize redirect,
// the allow-list of return addresses, the signed state and its browser cookie, the code exchange,
// the ID token's signature and claims, and the tokens that come back in the return address's
// fragment.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "auth/crypto.h"
#include "http/query.h"
#include "http_client.h"
#include "server_process.h"

namespace tulpor::testing {
namespace {

namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;
namespace asio = boost::asio;
using bhttp::verb;
using nlohmann::json;

// This is a deleter for `std::unique_ptr`, so each key is released with `EVP_PKEY_free` when its
// owner goes away.
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
// This is the same kind of deleter for the digest context used while signing.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// An RSA key pair made for the test.
class KeyPair {
 public:
  // Each construction generates a fresh 2048-bit RSA key. A null result throws, so no `KeyPair`
  // ever holds a null key.
  KeyPair() : key_(EVP_RSA_gen(2048)) {
    if (!key_)
      throw std::runtime_error("EVP_RSA_gen failed");
  }
  // The public half as a JWK.
  json jwk(const std::string& kid) const {
    // `n` and `e` are the modulus and exponent as base64url big-endian bytes, which is the form
    // the server's key endpoint reader gets from `/jwks`.
    return {{"kty", "RSA"},
            {"kid", kid},
            {"use", "sig"},
            {"alg", "RS256"},
            {"n", number(OSSL_PKEY_PARAM_RSA_N)},
            {"e", number(OSSL_PKEY_PARAM_RSA_E)}};
  }
  // A compact JWS of `claims`, RS256 under this key, naming `kid`.
  std::string sign(const json& claims, const std::string& kid,
                   const std::string& alg = "RS256") const {
    // The signing input is the base64url header and claims joined by '.'. The `alg` written in the
    // header is free, but the signature below is always RSA over SHA-256, which lets a test name
    // HS256 over an RS256 signature.
    const std::string input =
        tulpor::auth::base64url_encode(json{{"alg", alg}, {"kid", kid}, {"typ", "JWT"}}.dump()) +
        "." + tulpor::auth::base64url_encode(claims.dump());
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    std::size_t size = 0;
    EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key_.get());
    // The first `EVP_DigestSign` call, with a null buffer, only reports the largest signature
    // size. The second writes the signature and sets `size` to its real length, which the resize
    // keeps.
    EVP_DigestSign(md.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(input.data()),
                   input.size());
    std::string signature(size, '\0');
    EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(input.data()), input.size());
    signature.resize(size);
    // The compact form is header.claims.signature.
    return input + "." + tulpor::auth::base64url_encode(signature);
  }

 private:
  // Reads one RSA parameter as a BIGNUM and writes its big-endian bytes with no leading zeros.
  // `EVP_PKEY_get_bn_param` hands back a new BIGNUM, so it is freed here.
  std::string number(const char* name) const {
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(key_.get(), name, &bn);
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    return tulpor::auth::base64url_encode(bytes);
  }
  Pkey key_;
};

// Token endpoint: code -> the ID token the test registered for it; key endpoint: the provider's
// published key "k1".
class FakeProvider {
 public:
  // Binding to port 0 lets the OS pick a free loopback port, which `base()` reads back. `ioc_` is
  // declared before `acceptor_`, so it exists before the acceptor uses it. The thread starts only
  // after the acceptor is listening.
  FakeProvider() : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  // `serve` blocks in `accept`. Setting `stopping_` first and then connecting once wakes that
  // accept, so the loop sees the flag and returns before `join`. A failed connect is ignored.
  ~FakeProvider() {
    stopping_ = true;
    try {
      asio::ip::tcp::socket wake(ioc_);
      wake.connect(acceptor_.local_endpoint());
    } catch (...) {
    }
    thread_.join();
  }
  std::string base() const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }
  const KeyPair& key() const { return key_; }
  // The next exchange of `code` answers with this ID token.
  void issue(const std::string& code, const std::string& id_token) {
    std::lock_guard lock(mutex_);
    codes_[code] = id_token;
  }

 private:
  // Answers one request per connection, in turn. A failed accept or read just moves on to the next
  // connection. `keep_alive(false)` closes each connection after its reply.
  void serve() {
    while (!stopping_) {
      asio::ip::tcp::socket socket(ioc_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (ec || stopping_)
        continue;
      boost::beast::flat_buffer buffer;
      bhttp::request<bhttp::string_body> req;
      bhttp::read(socket, buffer, req, ec);
      if (ec)
        continue;
      // 11 here is HTTP/1.1.
      bhttp::response<bhttp::string_body> res{bhttp::status::ok, 11};
      res.set(bhttp::field::content_type, "application/json");
      // `answer` may change the status of `res` before the body is set, so one response object
      // carries both.
      res.body() = answer(req, res);
      res.prepare_payload();
      res.keep_alive(false);
      bhttp::write(socket, res, ec);
    }
  }

  // `/token` first checks the client secret and grant type from the form body (401
  // `invalid_client`), then looks up the code (400 `invalid_grant`), then returns the registered
  // ID token. `/jwks` publishes key "k1" only. Any other path is 404.
  std::string answer(const bhttp::request<bhttp::string_body>& req,
                     bhttp::response<bhttp::string_body>& res) {
    if (req.target() == "/token") {
      const auto form = tulpor::http::QueryParams::parse(req.body());
      if (form.get("client_secret") != "test-secret" ||
          form.get("grant_type") != "authorization_code") {
        res.result(bhttp::status::unauthorized);
        return R"({"error":"invalid_client"})";
      }
      std::lock_guard lock(mutex_);
      // A form with no code is looked up as "", which no test registers.
      const auto it = codes_.find(form.get("code").value_or(""));
      if (it == codes_.end()) {
        res.result(bhttp::status::bad_request);
        return R"({"error":"invalid_grant"})";
      }
      return json{
          {"access_token", "provider-access"}, {"token_type", "Bearer"}, {"id_token", it->second}}
          .dump();
    }
    if (req.target() == "/jwks")
      return json{{"keys", {key_.jwk("k1")}}}.dump();
    res.result(bhttp::status::not_found);
    return "{}";
  }

  KeyPair key_;
  asio::io_context ioc_;
  asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> codes_;
};

// Flattens parsed parameters into a map for `at` and `contains`. A repeated key keeps its last
// value.
std::map<std::string, std::string> params_of(std::string_view text) {
  std::map<std::string, std::string> out;
  const auto params = tulpor::http::QueryParams::parse(text);
  for (const auto& [k, v] : params.items())
    out[k] = v;
  return out;
}

// One sign-in as a browser starts it: the provider's query and the cookie set by authorize.
struct Started {
  std::map<std::string, std::string> query;
  std::string cookie;  // "name=value"
  // `at` throws when the query lacks the parameter.
  const std::string& state() const { return query.at("state"); }
  const std::string& nonce() const { return query.at("nonce"); }
};

// One provider, one data directory and one server process serve the whole suite.
class OAuthTest : public ::testing::Test {
 protected:
  // The provider is started first, because its address goes into `oauth-google.json`, and that
  // file must exist before the server starts. The configured issuer is not the provider's address,
  // so `iss` is checked against the setting alone.
  static void SetUpTestSuite() {
    provider_ = std::make_unique<FakeProvider>();
    dir_ = std::make_unique<TempDir>();
    const fs::path data = dir_->path() / "data";
    fs::create_directories(data);
    std::ofstream(data / "oauth-google.json") << json{
        {"client_id", "test-client"},
        {"client_secret", "test-secret"},
        {"redirect_uri", "http://127.0.0.1:4000/auth/v1/callback"},
        {"authorization_endpoint", provider_->base() + "/authorize"},
        {"token_endpoint", provider_->base() + "/token"},
        {"jwks_uri", provider_->base() + "/jwks"},
        {"issuer", "https://issuer.example"}}.dump();
    // The development server's origin is on the list only when given (or in development
    // builds), as a clinic would for the interface of its own address.
    server_ = std::make_unique<ServerProcess>(
        data, std::vector<std::string>{"--cors-origin", "tulpor-app://localhost", "--cors-origin",
                                       "http://localhost:5173"});
  }
  // The server is stopped before its data directory is removed, and the provider last.
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
    provider_.reset();
  }
  static std::uint16_t port() { return server_->port(); }

  // authorize -> the provider's address and the browser cookie.
  static Started authorize(const std::string& redirect_to) {
    // `redirect_to` is sent as given, so callers pass it already percent-encoded.
    const auto r = fetch(port(), verb::get,
                         "/auth/v1/authorize?provider=google&redirect_to=" + redirect_to +
                             "&access_type=offline&prompt=select_account");
    EXPECT_EQ(r.result_int(), 302u) << r.body();
    const std::string location(r[bhttp::field::location]);
    EXPECT_TRUE(location.starts_with(provider_->base() + "/authorize?")) << location;
    // Cutting at the first ';' drops the cookie's attributes.
    const std::string set_cookie(r[bhttp::field::set_cookie]);
    return {params_of(location.substr(location.find('?') + 1)),
            set_cookie.substr(0, set_cookie.find(';'))};
  }
  // callback with the browser's cookie -> the return address; returns it.
  static std::string callback(const std::string& query, const std::string& cookie) {
    const auto r = fetch(port(), verb::get, "/auth/v1/callback?" + query, {}, {{"Cookie", cookie}});
    EXPECT_EQ(r.result_int(), 302u) << r.body();
    return std::string(r[bhttp::field::location]);
  }
  // The claims of a good ID token for the sign-in `s`.
  static json claims_for(const Started& s, const std::string& email = "Google.User@Example.uz") {
    // The token is valid from now for ten minutes and carries the nonce sent to the provider. The
    // default e-mail has capitals so that the stored address can be checked lowercased.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    return {{"iss", "https://issuer.example"},
            {"aud", "test-client"},
            {"sub", "g-1"},
            {"email", email},
            {"email_verified", true},
            {"name", "Google User"},
            {"iat", now},
            {"exp", now + 600},
            {"nonce", s.nonce()}};
  }
  // A whole sign-in that the provider answers with `id_token` (made from the started sign-in).
  static std::string sign_in_with(const std::string& redirect_to,
                                  const std::function<std::string(const Started&)>& id_token) {
    const Started s = authorize(redirect_to);
    // A random code per sign-in keeps every registration distinct, since `codes_` never drops
    // entries.
    const std::string code = "code-" + tulpor::auth::random_token(8);
    provider_->issue(code, id_token(s));
    return callback("code=" + code + "&state=" + s.state(), s.cookie);
  }

  static std::unique_ptr<FakeProvider> provider_;
  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<ServerProcess> server_;
};
// These are out-of-class definitions of the fixture's static members.
std::unique_ptr<FakeProvider> OAuthTest::provider_;
std::unique_ptr<TempDir> OAuthTest::dir_;
std::unique_ptr<ServerProcess> OAuthTest::server_;

TEST_F(OAuthTest, SettingsReportGoogleOn) {
  const auto r = fetch(port(), verb::get, "/auth/v1/settings");
  ASSERT_EQ(r.result_int(), 200u);
  // With the Google settings file present, `/auth/v1/settings` reports Google under `external` as
  // on.
  EXPECT_EQ(json::parse(r.body())["external"]["google"], true);
}

TEST_F(OAuthTest, AuthorizeSendsTheBrowserToTheProviderWithABrowserCookie) {
  const auto r = fetch(port(), verb::get,
                       "/auth/v1/authorize?provider=google&redirect_to=tulpor%3A%2F%2Fauth-callback"
                       "&access_type=offline&prompt=select_account");
  ASSERT_EQ(r.result_int(), 302u);
  const std::string location(r[bhttp::field::location]);
  const auto p = params_of(location.substr(location.find('?') + 1));
  EXPECT_EQ(p.at("client_id"), "test-client");
  EXPECT_EQ(p.at("redirect_uri"), "http://127.0.0.1:4000/auth/v1/callback");
  EXPECT_EQ(p.at("response_type"), "code");
  EXPECT_EQ(p.at("scope"), "openid email profile");
  EXPECT_EQ(p.at("access_type"), "offline");
  EXPECT_EQ(p.at("prompt"), "select_account");
  EXPECT_FALSE(p.at("state").empty());
  EXPECT_FALSE(p.at("nonce").empty());
  const std::string cookie(r[bhttp::field::set_cookie]);
  EXPECT_TRUE(cookie.starts_with("tulpor-oauth=")) << cookie;
  // Each cookie attribute is searched with its leading "; ", as it appears after the value.
  for (const char* attribute : {"; HttpOnly", "; SameSite=Lax", "; Path=/auth/v1/callback"})
    EXPECT_NE(cookie.find(attribute), std::string::npos) << cookie;
  // The nonce in the cookie is not the one the provider sees.
  EXPECT_EQ(cookie.find(p.at("nonce")), std::string::npos);
}

TEST_F(OAuthTest, OnlyAllowedReturnAddresses) {
  const std::vector<std::pair<std::string, unsigned>> cases = {
      {"tulpor%3A%2F%2Fauth-callback", 302},
      {"http%3A%2F%2Flocalhost%3A5173%2Fdashboard", 302},
      {"tulpor-app%3A%2F%2Flocalhost%2Fdashboard", 302},
      {"http%3A%2F%2F127.0.0.1%3A4000%2Fdashboard", 302},  // the server's own pages
      {"https%3A%2F%2Fevil.example%2Fdashboard", 400},
      {"http%3A%2F%2Flocalhost%3A5173.evil.example%2F", 400},
      {"tulpor%3A%2F%2Fauth-callback%2Fmore", 400},
      {"", 400},
  };
  for (const auto& [target, status] : cases) {
    const auto r =
        fetch(port(), verb::get, "/auth/v1/authorize?provider=google&redirect_to=" + target);
    EXPECT_EQ(r.result_int(), status) << target;
  }
  // A provider other than google is 400.
  EXPECT_EQ(fetch(port(), verb::get, "/auth/v1/authorize?provider=github").result_int(), 400u);
}

TEST_F(OAuthTest, CallbackSignsInAndReturnsTheTokensInTheFragment) {
  const std::string back = sign_in_with("tulpor%3A%2F%2Fauth-callback", [](const Started& s) {
    return provider_->key().sign(claims_for(s), "k1");
  });
  ASSERT_TRUE(back.starts_with("tulpor://auth-callback#")) << back;
  const auto f = params_of(back.substr(back.find('#') + 1));
  EXPECT_EQ(f.at("token_type"), "bearer");
  // `expires_in` of "3600" is one hour in seconds.
  EXPECT_EQ(f.at("expires_in"), "3600");
  ASSERT_FALSE(f.at("refresh_token").empty());
  const auto me = fetch(port(), verb::get, "/api/v1/auth/me", {},
                        {{"Authorization", "Bearer " + f.at("access_token")}});
  ASSERT_EQ(me.result_int(), 200u);
  const auto body = json::parse(me.body());
  // The account keeps the claimed e-mail in lower case.
  EXPECT_EQ(body["email"], "google.user@example.uz");
  EXPECT_EQ(body["full_name"], "Google User");
  // A first Google sign-in makes an account with no clinic.
  EXPECT_EQ(body["clinic"], nullptr);

  // A second sign-in of the same person reaches the same account.
  const std::string again = sign_in_with("tulpor%3A%2F%2Fauth-callback", [](const Started& s) {
    return provider_->key().sign(claims_for(s), "k1");
  });
  const auto f2 = params_of(again.substr(again.find('#') + 1));
  const auto me2 = fetch(port(), verb::get, "/api/v1/auth/me", {},
                         {{"Authorization", "Bearer " + f2.at("access_token")}});
  // The second sign-in uses the same `sub` and e-mail and yields the same user id.
  EXPECT_EQ(json::parse(me2.body())["id"], body["id"]);
}

// Every ID token that is not exactly ours, fresh and for this sign-in is refused: the browser
// goes back with an error and no tokens (and the log names no account).
TEST_F(OAuthTest, IdTokensThatAreNotOursAreRefused) {
  const KeyPair stranger;
  struct Case {
    std::string name;
    std::function<std::string(const Started&)> token;
    std::string error;
  };
  // Builds a token from good claims with one claim replaced, or removed when `value` is null,
  // signed by the published key. Each e-mail is tagged "refused-<claim>" so the log check at the
  // end can look for it.
  auto with = [](const char* key, json value) {
    return [key, value](const Started& s) {
      json c = claims_for(s, std::string("refused-") + key + "@example.uz");
      if (value.is_null())
        c.erase(key);
      else
        c[key] = value;
      return provider_->key().sign(c, "k1");
    };
  };
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  const std::vector<Case> cases = {
      {"signed by another key",
       [&stranger](const Started& s) {
         // The header names the published kid "k1", but the signature is from a key the server
         // never saw.
         return stranger.sign(claims_for(s, "forged@example.uz"), "k1");
       },
       "server_error"},
      {"a key the provider does not publish",
       [&stranger](const Started& s) {
         return stranger.sign(claims_for(s, "forged2@example.uz"), "k9");
       },
       "server_error"},
      {"another algorithm named",
       [](const Started& s) {
         // Only the header's `alg` changes. The signature is still RS256 under the published key.
         return provider_->key().sign(claims_for(s, "alg@example.uz"), "k1", "HS256");
       },
       "server_error"},
      {"no signature",
       [](const Started& s) {
         const std::string t = provider_->key().sign(claims_for(s, "nosig@example.uz"), "k1");
         // Keeping everything up to and including the last '.' leaves an empty signature.
         return t.substr(0, t.rfind('.') + 1);
       },
       "server_error"},
      {"another audience", with("aud", "someone-elses-client"), "server_error"},
      {"another issuer", with("iss", "https://evil.example"), "server_error"},
      {"expired", with("exp", now - 3600), "server_error"},
      {"no expiry", with("exp", nullptr), "server_error"},
      {"another sign-in's nonce", with("nonce", "not-this-one"), "server_error"},
      {"no nonce", with("nonce", nullptr), "server_error"},
      {"e-mail not verified", with("email_verified", false), "provider_email_needs_verification"},
  };
  for (const auto& k : cases) {
    // Each case runs its own sign-in, so it has its own state, nonce and cookie.
    const std::string back = sign_in_with("http%3A%2F%2Flocalhost%3A5173%2Fdashboard", k.token);
    ASSERT_TRUE(back.starts_with("http://localhost:5173/dashboard#")) << k.name << ": " << back;
    const auto f = params_of(back.substr(back.find('#') + 1));
    // A missing `error` compares as "" and so fails every case.
    EXPECT_EQ(f.contains("error") ? f.at("error") : "", k.error) << k.name;
    EXPECT_FALSE(f.contains("access_token")) << k.name;
  }
  // The server's stderr must hold none of the "refused-" e-mails.
  EXPECT_EQ(server_->stderr_text().find("refused-"), std::string::npos);
}

TEST_F(OAuthTest, FailuresComeBackAsErrorsInTheFragment) {
  // One started sign-in serves all three callbacks. Each is still redirected back with an error.
  const Started s = authorize("http%3A%2F%2Flocalhost%3A5173%2Fdashboard");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"error=access_denied&error_description=denied", "access_denied"},
      {"code=wrong-code", "server_error"},
      {"", "bad_oauth_callback"},
  };
  for (const auto& [query, error] : cases) {
    // `wrong-code` was never registered, so the provider answers `invalid_grant`, which comes back
    // as `server_error`. A callback with neither a code nor an error is `bad_oauth_callback`.
    const std::string back =
        callback(query + (query.empty() ? "" : "&") + "state=" + s.state(), s.cookie);
    ASSERT_TRUE(back.starts_with("http://localhost:5173/dashboard#")) << back;
    const auto f = params_of(back.substr(back.find('#') + 1));
    EXPECT_EQ(f.at("error"), error) << query;
    EXPECT_FALSE(f.contains("access_token")) << query;
  }
}

// A callback is refused with a page of its own when its state is forged, or when it reaches a
// browser other than the one that started the sign-in (no cookie, or another sign-in's).
TEST_F(OAuthTest, ForgedStateOrAnotherBrowserIsRefused) {
  const Started mine = authorize("tulpor%3A%2F%2Fauth-callback");
  const Started other = authorize("tulpor%3A%2F%2Fauth-callback");
  // The code is bound to claims carrying `mine`'s nonce, so only `mine`'s own callback can use it.
  provider_->issue("bound-code", provider_->key().sign(claims_for(mine, "bound@example.uz"), "k1"));
  std::string forged = mine.state();
  // If the third character is 'A' it becomes 'B', otherwise it becomes 'A', so the state always
  // differs from the signed one.
  forged[2] = forged[2] == 'A' ? 'B' : 'A';
  const std::vector<std::pair<std::string, std::string>> cases = {
      {forged, mine.cookie}, {"x.y", mine.cookie},         {"", mine.cookie},
      {mine.state(), ""},    {mine.state(), other.cookie}, {mine.state(), "tulpor-oauth="},
  };
  for (const auto& [state, cookie] : cases) {
    const auto r = fetch(port(), verb::get, "/auth/v1/callback?code=bound-code&state=" + state, {},
                         cookie.empty() ? Headers{} : Headers{{"Cookie", cookie}});
    EXPECT_EQ(r.result_int(), 400u) << state << " / " << cookie;
    EXPECT_TRUE(std::string(r[bhttp::field::content_type]).starts_with("text/html")) << state;
    EXPECT_NE(r.body().find("Kirish amalga oshmadi"), std::string::npos) << r.body();
    // A refused state gets an HTML page with no redirect, unlike the provider errors above, which
    // are handed back in the fragment.
    EXPECT_TRUE(r[bhttp::field::location].empty());
  }
  // With its own cookie (among others) the same callback goes through.
  const std::string back =
      callback("code=bound-code&state=" + mine.state(), "theme=dark; " + mine.cookie + "; other=1");
  EXPECT_NE(back.find("access_token="), std::string::npos) << back;
}

// The callback's page and the errors it hands back are in the interface's language, named when
// the sign-in started ("lang", kept in a cookie of the callback's own), else in the browser's.
TEST_F(OAuthTest, TheCallbackSpeaksTheLanguageTheSignInStartedIn) {
  const auto r = fetch(port(), verb::get,
                       "/auth/v1/authorize?provider=google&lang=ru&redirect_to=http%3A%2F%2F"
                       "localhost%3A5173%2Fdashboard");
  ASSERT_EQ(r.result_int(), 302u);
  std::string cookies;
  // A response can carry several Set-Cookie fields. The loop walks from the first one to the end,
  // skipping other fields, and joins each "name=value" with "; " the way a browser sends them
  // back.
  for (auto it = r.find(bhttp::field::set_cookie); it != r.end(); ++it) {
    if (it->name() != bhttp::field::set_cookie)
      continue;
    const std::string c(it->value());
    EXPECT_NE(c.find("; Path=/auth/v1/callback"), std::string::npos) << c;
    cookies += (cookies.empty() ? "" : "; ") + c.substr(0, c.find(';'));
  }
  ASSERT_NE(cookies.find("tulpor-oauth-lang=ru"), std::string::npos) << cookies;
  // The state is taken from the query of the redirect to the provider.
  const auto state = params_of(std::string(r[bhttp::field::location])
                                   .substr(std::string(r[bhttp::field::location]).find('?') + 1))
                         .at("state");

  // An error handed back: ours, in Russian, rather than the provider's English.
  const std::string back =
      callback("error=access_denied&error_description=User+denied&state=" + state, cookies);
  const auto f = params_of(back.substr(back.find('#') + 1));
  EXPECT_EQ(f.at("error"), "access_denied");
  // The provider's own `error_description` is replaced with the server's text in the started
  // language.
  EXPECT_EQ(f.at("error_description"), "Вход через Google отменён");

  // The page of a refused callback: the started language first, then the browser's, then Uzbek.
  struct Case {
    Headers headers;
    std::string lang, title;
  };
  // The started language in its cookie comes before `Accept-Language`, which is used when no
  // cookie is sent. A cookie value that is not a language falls back to "uz-Latn", as does a
  // request with no hints at all.
  const Case cases[] = {
      {{{"Cookie", "tulpor-oauth-lang=ru"}, {"Accept-Language", "kk"}}, "ru", "Не удалось войти"},
      {{{"Accept-Language", "kk"}}, "kk", "Кіру сәтсіз аяқталды"},
      {{{"Cookie", "tulpor-oauth-lang=<b>"}}, "uz-Latn", "Kirish amalga oshmadi"},
      {{}, "uz-Latn", "Kirish amalga oshmadi"},
  };
  for (const auto& c : cases) {
    // The state "x.y" is always refused, so each request gets the error page.
    const auto page = fetch(port(), verb::get, "/auth/v1/callback?code=x&state=x.y", {}, c.headers);
    EXPECT_EQ(page.result_int(), 400u);
    EXPECT_NE(page.body().find("<html lang=\"" + c.lang + "\">"), std::string::npos) << page.body();
    EXPECT_NE(page.body().find("<h1>" + c.title + "</h1>"), std::string::npos) << page.body();
  }
}

}  // namespace
}  // namespace tulpor::testing
