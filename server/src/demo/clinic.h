#pragma once
// The demo clinic: "Demo klinika" with its accounts (auth/demo.h), catalog (demo/catalog.h) and
// desk staff (demo/shift_operators.h), made in one transaction on a fresh store.

#include <filesystem>
#include <string>
#include <vector>

#include "auth/demo.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::demo {

// Creates the demo clinic when this store has none and no accounts yet; returns the new accounts
// (empty when nothing was created).
std::vector<tulpor::auth::DemoAccount> create_demo_clinic(tulpor::db::Database& db,
                                                          const std::filesystem::path& data_dir,
                                                          const std::string& mail_domain);

}  // namespace tulpor::demo
