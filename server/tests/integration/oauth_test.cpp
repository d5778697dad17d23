// Google sign-in against a stand-in OpenID provider on a loopback port: the authorize redirect,
// the allow-list of return addresses, the signed state, the code exchange and the tokens that
// come back in the return address's fragment.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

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

// Token endpoint: code -> access token; user endpoint: access token -> user.
class FakeProvider {
 public:
  FakeProvider() : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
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

 private:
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
      bhttp::response<bhttp::string_body> res{bhttp::status::ok, 11};
      res.set(bhttp::field::content_type, "application/json");
      res.body() = answer(req, res);
      res.prepare_payload();
      res.keep_alive(false);
      bhttp::write(socket, res, ec);
    }
  }

  std::string answer(const bhttp::request<bhttp::string_body>& req,
                     bhttp::response<bhttp::string_body>& res) {
    const std::map<std::string, json> users = {
        {"token-verified",
         {{"sub", "g-1"},
          {"email", "Google.User@Example.uz"},
          {"email_verified", true},
          {"name", "Google User"}}},
        {"token-unverified",
         {{"sub", "g-2"}, {"email", "unverified@example.uz"}, {"email_verified", false}}},
    };
    if (req.target() == "/token") {
      const auto form = tulpor::http::QueryParams::parse(req.body());
      if (form.get("client_secret") != "test-secret" ||
          form.get("grant_type") != "authorization_code") {
        res.result(bhttp::status::unauthorized);
        return R"({"error":"invalid_client"})";
      }
      const auto code = form.get("code").value_or("");
      if (code == "good-code")
        return R"({"access_token":"token-verified","token_type":"Bearer"})";
      if (code == "unverified-code")
        return R"({"access_token":"token-unverified","token_type":"Bearer"})";
      res.result(bhttp::status::bad_request);
      return R"({"error":"invalid_grant"})";
    }
    if (req.target() == "/userinfo") {
      const std::string auth(req[bhttp::field::authorization]);
      for (const auto& [token, user] : users) {
        if (auth == "Bearer " + token)
          return user.dump();
      }
      res.result(bhttp::status::unauthorized);
      return "{}";
    }
    res.result(bhttp::status::not_found);
    return "{}";
  }

  asio::io_context ioc_;
  asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

std::map<std::string, std::string> params_of(std::string_view text) {
  std::map<std::string, std::string> out;
  const auto params = tulpor::http::QueryParams::parse(text);
  for (const auto& [k, v] : params.items())
    out[k] = v;
  return out;
}

class OAuthTest : public ::testing::Test {
 protected:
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
        {"userinfo_endpoint",
         provider_->base() + "/userinfo"}}.dump();
    // The development server's origin is on the list only when given (or in development
    // builds), as a clinic would for the interface of its own address.
    server_ = std::make_unique<ServerProcess>(
        data, std::vector<std::string>{"--cors-origin", "tulpor-app://localhost", "--cors-origin",
                                       "http://localhost:5173"});
  }
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
    provider_.reset();
  }
  static std::uint16_t port() { return server_->port(); }

  // authorize -> the provider's address; returns its query parameters.
  static std::map<std::string, std::string> authorize(const std::string& redirect_to) {
    const auto r = fetch(port(), verb::get,
                         "/auth/v1/authorize?provider=google&redirect_to=" + redirect_to +
                             "&access_type=offline&prompt=select_account");
    EXPECT_EQ(r.result_int(), 302u) << r.body();
    const std::string location(r[bhttp::field::location]);
    EXPECT_TRUE(location.starts_with(provider_->base() + "/authorize?")) << location;
    return params_of(location.substr(location.find('?') + 1));
  }
  // callback -> the return address; returns it.
  static std::string callback(const std::string& query) {
    const auto r = fetch(port(), verb::get, "/auth/v1/callback?" + query);
    EXPECT_EQ(r.result_int(), 302u) << r.body();
    return std::string(r[bhttp::field::location]);
  }

  static std::unique_ptr<FakeProvider> provider_;
  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<ServerProcess> server_;
};
std::unique_ptr<FakeProvider> OAuthTest::provider_;
std::unique_ptr<TempDir> OAuthTest::dir_;
std::unique_ptr<ServerProcess> OAuthTest::server_;

TEST_F(OAuthTest, AuthorizeSendsTheBrowserToTheProvider) {
  const auto p = authorize("tulpor%3A%2F%2Fauth-callback");
  EXPECT_EQ(p.at("client_id"), "test-client");
  EXPECT_EQ(p.at("redirect_uri"), "http://127.0.0.1:4000/auth/v1/callback");
  EXPECT_EQ(p.at("response_type"), "code");
  EXPECT_EQ(p.at("scope"), "openid email profile");
  EXPECT_EQ(p.at("access_type"), "offline");
  EXPECT_EQ(p.at("prompt"), "select_account");
  EXPECT_FALSE(p.at("state").empty());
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
  EXPECT_EQ(fetch(port(), verb::get, "/auth/v1/authorize?provider=github").result_int(), 400u);
}

TEST_F(OAuthTest, CallbackSignsInAndReturnsTheTokensInTheFragment) {
  const auto state = authorize("tulpor%3A%2F%2Fauth-callback").at("state");
  const std::string back = callback("code=good-code&state=" + state);
  ASSERT_TRUE(back.starts_with("tulpor://auth-callback#")) << back;
  const auto f = params_of(back.substr(back.find('#') + 1));
  EXPECT_EQ(f.at("token_type"), "bearer");
  EXPECT_EQ(f.at("expires_in"), "3600");
  ASSERT_FALSE(f.at("refresh_token").empty());
  const auto me = fetch(port(), verb::get, "/api/v1/auth/me", {},
                        {{"Authorization", "Bearer " + f.at("access_token")}});
  ASSERT_EQ(me.result_int(), 200u);
  const auto body = json::parse(me.body());
  EXPECT_EQ(body["email"], "google.user@example.uz");
  EXPECT_EQ(body["full_name"], "Google User");
  EXPECT_EQ(body["clinic"], nullptr);

  // A second sign-in of the same person reaches the same account.
  const auto again = params_of(
      callback("code=good-code&state=" + authorize("tulpor%3A%2F%2Fauth-callback").at("state"))
          .substr(std::string("tulpor://auth-callback#").size()));
  const auto me2 = fetch(port(), verb::get, "/api/v1/auth/me", {},
                         {{"Authorization", "Bearer " + again.at("access_token")}});
  EXPECT_EQ(json::parse(me2.body())["id"], body["id"]);
}

TEST_F(OAuthTest, FailuresComeBackAsErrorsInTheFragment) {
  const auto state = authorize("http%3A%2F%2Flocalhost%3A5173%2Fdashboard").at("state");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"error=access_denied&error_description=denied", "access_denied"},
      {"code=wrong-code", "server_error"},
      {"code=unverified-code", "provider_email_needs_verification"},
      {"", "bad_oauth_callback"},
  };
  for (const auto& [query, error] : cases) {
    const std::string back = callback(query + (query.empty() ? "" : "&") + "state=" + state);
    ASSERT_TRUE(back.starts_with("http://localhost:5173/dashboard#")) << back;
    const auto f = params_of(back.substr(back.find('#') + 1));
    EXPECT_EQ(f.at("error"), error) << query;
    EXPECT_FALSE(f.contains("access_token")) << query;
  }
}

TEST_F(OAuthTest, ForgedStateIsRefused) {
  const auto state = authorize("tulpor%3A%2F%2Fauth-callback").at("state");
  std::string forged = state;
  forged[2] = forged[2] == 'A' ? 'B' : 'A';
  for (const auto& s : {forged, std::string("x.y"), std::string()}) {
    const auto r = fetch(port(), verb::get, "/auth/v1/callback?code=good-code&state=" + s);
    EXPECT_EQ(r.result_int(), 400u) << s;
    EXPECT_EQ(json::parse(r.body())["error_code"], "bad_oauth_state") << s;
  }
}

}  // namespace
}  // namespace tulpor::testing
