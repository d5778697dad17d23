#pragma once
// The demo clinic: "Demo klinika" with one account of every base role, passwords generated at
// that moment and kept owner-only in <data-dir>/demo-accounts.json.

#include <filesystem>
#include <string>
#include <vector>

namespace tulpor::db {
class Database;
}

namespace tulpor::auth {

inline constexpr const char* kDemoAccountsFile = "demo-accounts.json";
inline constexpr const char* kDemoMailDomain = "demo.tulpor.uz";

struct DemoAccount {
  std::string email;
  std::string password;
  std::string role;
};

// Creates the demo clinic when this store has none and no accounts yet; returns the new accounts
// (empty when nothing was created).
std::vector<DemoAccount> create_demo_clinic(tulpor::db::Database& db,
                                            const std::filesystem::path& data_dir,
                                            const std::string& mail_domain);

// The text printed once on standard output.
std::string demo_accounts_text(const std::vector<DemoAccount>& accounts);

}  // namespace tulpor::auth
