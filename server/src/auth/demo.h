#pragma once
// The demo clinic's accounts: one account of every base role, passwords generated at that moment
// and kept owner-only in <data-dir>/demo-accounts.json. The clinic itself is made by demo/clinic.h.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tulpor::db {
class Connection;
}

namespace tulpor::auth {

inline constexpr const char* kDemoAccountsFile = "demo-accounts.json";
inline constexpr const char* kDemoMailDomain = "demo.tulpor.uz";

struct DemoAccount {
  std::string email;
  std::string password;
  std::string role;
  std::string full_name;
  std::string password_hash;
};

// New accounts with random passwords and their hashes (slow: call outside the store's writer).
std::vector<DemoAccount> make_demo_accounts(const std::string& mail_domain);

// The accounts file's list (data_dir / kDemoAccountsFile, owner-only): one
// { "email", "password", "role" } entry per account.
nlohmann::json demo_accounts_list(const std::vector<DemoAccount>& accounts);

// Creates the users and makes them members of `clinic_id`, inside the caller's transaction.
void add_demo_accounts(tulpor::db::Connection& c, const std::string& clinic_id,
                       const std::vector<DemoAccount>& accounts);

// The text printed once on standard output.
std::string demo_accounts_text(const std::vector<DemoAccount>& accounts);

}  // namespace tulpor::auth
