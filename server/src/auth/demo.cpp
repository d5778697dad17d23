/*
 * Creates the demo clinic's staff accounts. make_demo_accounts draws a random password and its
 * argon2id hash for each entry of a fixed role table, and add_demo_accounts writes the users and
 * their memberships on the caller's connection. demo_accounts_list and demo_accounts_text render
 * the same accounts, plain passwords included, for the accounts file and for standard output.
 * Generating and writing are separate steps, so the slow hashing can finish before the caller
 * starts writing.
 */
#include "auth/demo.h"

#include <array>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"

namespace tulpor::auth {

namespace {

struct DemoRole {
  const char* role;
  const char* full_name;
  const char* mailbox = nullptr;  // the e-mail's local part when it is not the role
};
// Twelve entries: one for each base role, then two more doctors whose `mailbox` keeps their
// addresses distinct from the plain doctor's.
constexpr std::array<DemoRole, 12> kRoles = {{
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
    {"doctor", "Karimov Dilshod Rustamovich", "doctor2"},
    {"doctor", "Yusupova Malika Anvarovna", "doctor3"},
}};

}  // namespace

std::vector<DemoAccount> make_demo_accounts(const std::string& mail_domain) {
  std::vector<DemoAccount> accounts;
  for (const auto& r : kRoles) {
    // The address is the mailbox, or the role name when there is none, followed by "@" and
    // `mail_domain`. password_hash starts empty and is filled below from the password just drawn.
    DemoAccount a{std::string(r.mailbox ? r.mailbox : r.role) + "@" + mail_domain,
                  random_password(16),
                  r.role,
                  r.full_name,
                  {}};
    a.password_hash = hash_password(a.password);
    accounts.push_back(std::move(a));
  }
  return accounts;
}

nlohmann::json demo_accounts_list(const std::vector<DemoAccount>& accounts) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : accounts)
    list.push_back({{"email", a.email}, {"password", a.password}, {"role", a.role}});
  return list;
}

void add_demo_accounts(tulpor::db::Connection& c, const std::string& clinic_id,
                       const std::vector<DemoAccount>& accounts) {
  for (const auto& a : accounts) {
    auto id = create_user(c, a.email, a.password_hash, a.full_name);
    // When create_user gives no id, it is taken as the address already being in use. The throw
    // leaves the inserts made so far to the caller's transaction.
    if (!id)
      throw std::runtime_error("demo account " + a.email + " already exists");
    auto member =
        c.prepare("INSERT INTO clinic_members (clinic_id, user_id, role) VALUES (?, ?, ?)");
    // Placeholders are numbered from 1; each member gets the role of its table entry.
    member.bind(1, clinic_id).bind(2, *id).bind(3, a.role);
    member.step();
  }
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
