#include "demo/clinic.h"

#include "auth/crypto.h"
#include "auth/secret_file.h"
#include "db/database.h"
#include "demo/catalog.h"
#include "demo/shift_operators.h"

namespace tulpor::demo {

namespace {

constexpr const char* kDemoMarker = "demo_clinic_id";

}  // namespace

std::vector<tulpor::auth::DemoAccount> create_demo_clinic(tulpor::db::Database& db,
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

  // Every password and PIN is made, and the file that keeps them written whole, before the
  // transaction: the store's work below may run more than once (a retried transaction) and
  // touches nothing but the store. The file goes again when the clinic is not made; a file left
  // by a stop in between is overwritten by the next start, which finds the store still fresh.
  auto accounts = tulpor::auth::make_demo_accounts(mail_domain);
  const auto pins = make_demo_operator_pins();
  auto list = tulpor::auth::demo_accounts_list(accounts);
  for (auto& entry : demo_operator_entries(pins))
    list.push_back(std::move(entry));
  const auto file = data_dir / tulpor::auth::kDemoAccountsFile;
  tulpor::auth::write_private_file(file, list.dump(2) + "\n");

  try {
    db.write([&](tulpor::db::Connection& c) {
      tulpor::db::Transaction tx(c);
      const std::string clinic_id = tulpor::auth::new_uuid();
      auto clinic = c.prepare("INSERT INTO clinics (id, name, slug) VALUES (?, ?, ?)");
      clinic.bind(1, clinic_id).bind(2, "Demo klinika").bind(3, "demo-klinika");
      clinic.step();
      tulpor::auth::add_demo_accounts(c, clinic_id, accounts);
      seed_demo_catalog(c, clinic_id);
      seed_demo_shift_operators(c, clinic_id, pins);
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

}  // namespace tulpor::demo
