#pragma once
// A demo server for a test suite: the real binary started on a copy of the demo clinic (made by
// --demo once per run), every demo account signed in, JSON calls as any role, and a second clinic
// founded through sign-up and the new-clinic wizard for isolation checks.

#include <gtest/gtest.h>

#include <boost/beast/http/verb.hpp>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server_process.h"

namespace tulpor::testing::clinic {

struct Reply {
  unsigned status;
  nlohmann::json body;  // null when the answer has no body
};

// One JSON request on a fresh connection; `bearer` empty: no Authorization header.
Reply call(std::uint16_t port, boost::beast::http::verb method, const std::string& target,
           const nlohmann::json& body, const std::string& bearer);

// Signs in every account of a demo-accounts.json (the first of each role: the demo has more
// than one doctor). Tokens by role; user ids by role into `users` when given. Throws when a
// sign-in fails.
std::map<std::string, std::string> sign_in_demo_accounts(
    std::uint16_t port, const nlohmann::json& accounts,
    std::map<std::string, std::string>* users = nullptr);

// Signs `email` up on the server at `port` (sign-up must be on), founds a clinic with `slug` (named
// `name`, else "Beta <slug>") and returns the owner's token in that clinic.
std::string found_clinic(std::uint16_t port, const std::string& email, const std::string& slug,
                         const std::string& name = {});

// The demo clinic as `tulpor-server --demo` creates it, prepared once per run (see
// demo_clinic.cpp): copies its data folder to `data_dir` (which must not exist yet) for a test that
// starts a server of its own on it, without the demo start's password hashing. `signed_in`: a copy
// in which every demo account has signed in once; renew_demo_sessions then gives the tokens.
void copy_prepared_demo(const std::filesystem::path& data_dir, bool signed_in = false);

// On a server started on a signed-in copy: each role's session renewed (the refresh grant, no
// password check), the access tokens by role; user ids by role into `users` when given.
std::map<std::string, std::string> renew_demo_sessions(
    std::uint16_t port, std::map<std::string, std::string>* users = nullptr);

// A demo server of its own per object: a copy of the prepared demo clinic (every account signed
// in), its own server process on its own port.
class DemoClinic {
 public:
  DemoClinic();
  std::uint16_t port() const { return server_->port(); }
  const std::filesystem::path& data_dir() const { return data_; }
  // The demo-accounts.json the server wrote.
  const nlohmann::json& accounts_file() const { return accounts_; }
  // The first demo account of `role` signed in.
  const std::string& token(const std::string& role) const { return tokens_.at(role); }
  // The user id of the first demo account of `role`.
  const std::string& user_id(const std::string& role) const { return users_.at(role); }
  Reply as(const std::string& role, boost::beast::http::verb method, const std::string& target,
           const nlohmann::json& body = nullptr) const;
  // Signs up `email`, founds a clinic with `slug` (named `name`, else "Beta <slug>") and returns
  // the owner's token in that clinic.
  std::string found_clinic(const std::string& email, const std::string& slug,
                           const std::string& name = {}) const;
  // Everything the server wrote to standard error so far (its access log among it).
  std::string server_log() const { return server_->stderr_text(); }
  // What the server stores in, as its --database-url (test_database.h): a test reads the rows
  // from there through the engine-neutral connection.
  std::string store_url() const;

  // Starts one more server on the same data folder and store (on PostgreSQL a second instance on
  // the same database, as behind a load balancer) and returns its port; the tokens of token()
  // work there too. It stops with the DemoClinic.
  std::uint16_t start_instance();
  // A request as `role` to the instance on `port` (port() or one start_instance() gave).
  Reply as_on(std::uint16_t port, const std::string& role, boost::beast::http::verb method,
              const std::string& target, const nlohmann::json& body = nullptr) const;

 private:
  std::unique_ptr<TempDir> dir_;
  std::filesystem::path data_;
  std::unique_ptr<ServerProcess> server_;
  std::vector<std::unique_ptr<ServerProcess>> instances_;
  nlohmann::json accounts_;
  std::map<std::string, std::string> tokens_;
  std::map<std::string, std::string> users_;
};

// A test suite sharing one DemoClinic: started before the suite's first test, stopped after its
// last. A suite with more to prepare calls DemoClinicTest::SetUpTestSuite() first.
class DemoClinicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { clinic_ = std::make_unique<DemoClinic>(); }
  static void TearDownTestSuite() { clinic_.reset(); }
  static std::uint16_t port() { return clinic_->port(); }
  static const std::string& token(const std::string& role) { return clinic_->token(role); }
  static Reply as(const std::string& role, boost::beast::http::verb method,
                  const std::string& target, const nlohmann::json& body = nullptr) {
    return clinic_->as(role, method, target, body);
  }

  static inline std::unique_ptr<DemoClinic> clinic_;
};

}  // namespace tulpor::testing::clinic
