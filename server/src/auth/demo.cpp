#include "auth/demo.h"

#include <array>
#include <nlohmann/json.hpp>
#include <sstream>

#include "api/shift_operators/demo_seed.h"
#include "auth/crypto.h"
#include "auth/secret_file.h"
#include "auth/service.h"
#include "db/database.h"

namespace tulpor::auth {

namespace {

struct DemoRole {
  const char* role;
  const char* full_name;
};
constexpr std::array<DemoRole, 10> kRoles = {{
    {"clinic_owner", "Demo Egasi"},
    {"clinic_admin", "Demo Administrator"},
    {"doctor", "Demo Shifokor"},
    {"receptionist", "Demo Qabulxona"},
    {"cashier", "Demo Kassir"},
    {"pharmacist", "Demo Dorixonachi"},
    {"lab_technician", "Demo Laborant"},
    {"radiologist", "Demo Radiolog"},
    {"nurse", "Demo Hamshira"},
    {"staff", "Demo Xodim"},
}};
constexpr const char* kDemoMarker = "demo_clinic_id";

}  // namespace

std::vector<DemoAccount> create_demo_clinic(tulpor::db::Database& db,
                                            const std::filesystem::path& data_dir,
                                            const std::string& mail_domain) {
  const bool fresh = db.read([](tulpor::db::Connection& c) {
    const bool marked =
        c.query_text("SELECT value FROM server_settings WHERE key = 'demo_clinic_id'").has_value();
    const bool has_users = c.query_text("SELECT 1 FROM users LIMIT 1").has_value();
    return !marked && !has_users;
  });
  if (!fresh)
    return {};

  std::vector<DemoAccount> accounts;
  std::vector<std::string> hashes;
  for (const auto& r : kRoles) {
    DemoAccount a{std::string(r.role) + "@" + mail_domain, random_password(16), r.role};
    hashes.push_back(hash_password(a.password));
    accounts.push_back(std::move(a));
  }

  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : accounts)
    list.push_back({{"email", a.email}, {"password", a.password}, {"role", a.role}});
  const auto file = data_dir / kDemoAccountsFile;
  write_private_file(file, list.dump(2) + "\n");

  try {
    db.write([&](tulpor::db::Connection& c) {
      tulpor::db::Transaction tx(c);
      const std::string clinic_id = new_uuid();
      auto clinic = c.prepare("INSERT INTO clinics (id, name, slug) VALUES (?, ?, ?)");
      clinic.bind(1, clinic_id).bind(2, "Demo klinika").bind(3, "demo-klinika");
      clinic.step();
      for (std::size_t i = 0; i < accounts.size(); ++i) {
        auto id = create_user(c, accounts[i].email, hashes[i], kRoles[i].full_name);
        if (!id)
          throw std::runtime_error("demo account " + accounts[i].email + " already exists");
        auto member =
            c.prepare("INSERT INTO clinic_members (clinic_id, user_id, role) VALUES (?, ?, ?)");
        member.bind(1, clinic_id).bind(2, *id).bind(3, accounts[i].role);
        member.step();
      }
      tulpor::api::shift_operators::seed_demo_shift_operators(c, clinic_id, file);
      auto mark = c.prepare("INSERT INTO server_settings (key, value) VALUES (?, ?)");
      mark.bind(1, kDemoMarker).bind(2, clinic_id);
      mark.step();
      tx.commit();
    });
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    throw;
  }
  return accounts;
}

std::string demo_accounts_text(const std::vector<DemoAccount>& accounts) {
  std::ostringstream out;
  out << "tulpor-server: demo clinic \"Demo klinika\" created; these passwords are shown once"
         " (also kept in "
      << kDemoAccountsFile << " in the data folder):\n";
  for (const auto& a : accounts)
    out << "  " << a.role << "  " << a.email << "  " << a.password << "\n";
  return out.str();
}

}  // namespace tulpor::auth
