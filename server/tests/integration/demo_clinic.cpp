#include "demo_clinic.h"

#include <fstream>
#include <stdexcept>

#include "http_client.h"

namespace tulpor::testing::clinic {

using boost::beast::http::verb;
using nlohmann::json;

Reply call(std::uint16_t port, verb method, const std::string& target, const json& body,
           const std::string& bearer) {
  Headers headers = {{"Content-Type", "application/json"}};
  if (!bearer.empty())
    headers.emplace_back("Authorization", "Bearer " + bearer);
  const auto r = fetch(port, method, target, body.is_null() ? "" : body.dump(), headers);
  return {r.result_int(), r.body().empty() ? json(nullptr) : json::parse(r.body(), nullptr, false)};
}

std::map<std::string, std::string> sign_in_demo_accounts(
    std::uint16_t port, const json& accounts, std::map<std::string, std::string>* users) {
  std::map<std::string, std::string> tokens;
  for (const auto& a : accounts) {
    if (!a.contains("email"))
      continue;  // a shift operator's PIN entry
    const auto s = call(port, verb::post, "/auth/v1/token?grant_type=password",
                        {{"email", a["email"]}, {"password", a["password"]}}, {});
    if (s.status != 200)
      throw std::runtime_error("demo sign-in failed: " + s.body.dump());
    tokens.emplace(a["role"], s.body["access_token"]);
    if (users)
      users->emplace(a["role"], s.body["user"]["id"]);
  }
  return tokens;
}

DemoClinic::DemoClinic()
    : dir_(std::make_unique<TempDir>()),
      data_(dir_->path() / "data"),
      server_(std::make_unique<ServerProcess>(data_, std::vector<std::string>{"--demo"})) {
  std::ifstream in(data_ / "demo-accounts.json");
  accounts_ = json::parse(in);
  tokens_ = sign_in_demo_accounts(port(), accounts_, &users_);
}

Reply DemoClinic::as(const std::string& role, verb method, const std::string& target,
                     const json& body) const {
  return call(port(), method, target, body, token(role));
}

std::string DemoClinic::found_clinic(const std::string& email, const std::string& slug,
                                     const std::string& name) const {
  return clinic::found_clinic(port(), email, slug, name);
}

std::string found_clinic(std::uint16_t port, const std::string& email, const std::string& slug,
                         const std::string& name) {
  const auto signup = call(port, verb::post, "/auth/v1/signup",
                           {{"email", email}, {"password", "correct horse battery"}}, {});
  if (signup.status != 200)
    throw std::runtime_error("sign-up failed: " + signup.body.dump());
  const auto founded = call(port, verb::post, "/api/v1/auth/onboarding",
                            {{"clinicName", name.empty() ? "Beta " + slug : name},
                             {"slug", slug},
                             {"country", "UZ"},
                             {"timezone", "Asia/Tashkent"},
                             {"defaultLocale", "uz-Latn"},
                             {"organizationType", "clinic"},
                             {"staffCountBucket", "1-3"},
                             {"primaryColor", "#2563EB"}},
                            signup.body["access_token"]);
  if (founded.status != 201)
    throw std::runtime_error("onboarding failed: " + founded.body.dump());
  const auto renewed = call(port, verb::post, "/auth/v1/token?grant_type=refresh_token",
                            {{"refresh_token", signup.body["refresh_token"]}}, {});
  return renewed.body["access_token"];
}

}  // namespace tulpor::testing::clinic
