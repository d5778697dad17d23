// tulpor-server: parses the command line, opens the store (applying migrations), registers the
// routes and serves until SIGTERM/SIGINT.

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "api/payment_qr/sandbox_gateway.h"
#include "api/route_list.h"
#include "api/routes.h"
#include "api/shift_operators/pin.h"
#include "audit/chain.h"
#include "auth/crypto.h"
#include "auth/id_token.h"
#include "auth/oauth.h"
#include "auth/password_pool.h"
#include "auth/secret_file.h"
#include "auth/service.h"
#include "config/options.h"
#include "db/database.h"
#include "db/retry_drill.h"
#include "demo/clinic.h"
#include "http/access_log.h"
#include "http/dispatcher.h"
#include "http/server.h"
#include "http/static_site.h"
#include "ops/copy_store.h"
#include "ops/store_commands.h"
#include "printing/raw_printer_link.h"
#include "realtime/endpoint.h"
#include "realtime/hub.h"
#include "storage/service.h"
#include "tulpor/build_settings.h"
#include "tulpor/webassets/asset_table.h"

namespace fs = std::filesystem;

namespace {

// A path that already exists is accepted if it is a directory, and its mode is left alone. A
// missing path is created with its parents, and the leaf is then set to owner read, write and
// execute, replacing the mode it was created with. Parents made along the way get the process
// umask set in main. Every error code becomes a runtime_error, which main's outer catch reports
// with status 1.
void prepare_data_dir(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(dir, ec)) {
    if (!fs::is_directory(dir, ec))
      throw std::runtime_error(dir.string() + " is not a folder");
    return;
  }
  fs::create_directories(dir, ec);
  if (ec)
    throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec)
    throw std::runtime_error("cannot restrict " + dir.string() + ": " + ec.message());
}

// create-owner: one account without a clinic; the password comes on standard input.
int create_owner(tulpor::db::Database& db, const std::string& email_in) {
  // The normalized address is the one validated, stored and reported; the text as typed appears
  // only in the error message.
  const std::string email = tulpor::auth::normalize_email(email_in);
  if (!tulpor::auth::plausible_email(email)) {
    std::cerr << "tulpor-server: '" << email_in << "' is not an e-mail address" << std::endl;
    return 2;
  }
  std::string password;
  // Only the first line of standard input is read. End of input with nothing read leaves the
  // password empty, so it fails the length check below with status 2.
  std::getline(std::cin, password);
  // Strips one carriage return so that CRLF input does not carry it into the hash or count it
  // toward the minimum length.
  if (!password.empty() && password.back() == '\r')
    password.pop_back();
  if (password.size() < tulpor::auth::kMinPasswordLength) {
    std::cerr << "tulpor-server: the password must have at least "
              << tulpor::auth::kMinPasswordLength << " characters (read from standard input)"
              << std::endl;
    return 2;
  }
  const std::string hash = tulpor::auth::hash_password(password);
  // The commit happens only when create_user succeeds. A false result skips it, and the code
  // reports that case as an existing account with status 1.
  const bool created = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    if (!tulpor::auth::create_user(c, email, hash))
      return false;
    tx.commit();
    return true;
  });
  if (!created) {
    std::cerr << "tulpor-server: an account " << email << " already exists" << std::endl;
    return 1;
  }
  std::cout << "tulpor-server: owner account " << email
            << " created; sign in and create the clinic in the new-clinic wizard" << std::endl;
  return 0;
}

// hardware_concurrency is clamped to 2..8, and its 0 for "unknown" becomes 2. For example 1 gives
// 2, 4 gives 4 and 16 gives 8.
unsigned pool_size() {
  const unsigned hw = std::thread::hardware_concurrency();
  return hw < 2 ? 2 : (hw > 8 ? 8 : hw);
}

}  // namespace

// Phases run in a fixed order: parse options (usage errors give 2), run the commands that must not
// open the store, open and migrate the store, run the one-shot commands that need it, then build
// and run the server. Any other failure gives status 1.
int main(int argc, char** argv) {
  // Everything we create (data folder, database, WAL, secrets later) is owner-only.
  ::umask(077);
  // A peer or a log reader that went away must not kill the server; writes report the error.
  ::signal(SIGPIPE, SIG_IGN);

  tulpor::config::Options options;
  tulpor::db::DatabaseTarget store;
  try {
    // argv[0] is skipped, so parse_options sees only the arguments.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Environment lookups go through this callback, so an unset variable (nullopt) stays distinct
    // from one set to an empty string.
    options =
        tulpor::config::parse_options(args, [](const char* name) -> std::optional<std::string> {
          const char* v = std::getenv(name);
          if (!v)
            return std::nullopt;
          return std::string(v);
        });
    if (options.help) {
      std::cout << tulpor::config::usage_text();
      return 0;
    }
    if (options.version) {
      std::cout << "tulpor-server " << tulpor::build::kVersion << "\n";
      return 0;
    }
    // The route list is built from the SQLite migrations without opening any store, so it needs no
    // data folder. Its failures are reported here with status 1.
    if (options.list_routes) {
      try {
        const auto routes =
            tulpor::api::server_routes(tulpor::db::embedded_migrations(tulpor::db::Engine::Sqlite));
        std::cout << tulpor::api::route_list_json(routes).dump(2) << std::endl;
        return 0;
      } catch (const std::exception& e) {
        std::cerr << "tulpor-server: " << e.what() << std::endl;
        return 1;
      }
    }
    // Kept inside this try because deriving the target from the options can raise a UsageError as
    // well.
    store = tulpor::config::database_target(options);
  } catch (const tulpor::config::UsageError& e) {
    std::cerr << "tulpor-server: " << e.what() << " (see --help)\n";
    return 2;
  }

  try {
    // The store's operations that must not open (and so migrate) the store as a start does.
    if (options.copy_store)
      return tulpor::ops::copy_store_command(options.copy_from, options.copy_to);
    if (options.backup) {
      // Backup is refused with status 2 for a PostgreSQL target, the same status as a usage error.
      if (store.engine != tulpor::db::Engine::Sqlite) {
        std::cerr << "tulpor-server: backup: a PostgreSQL store is backed up with pg_dump "
                     "(docs/operations.md)"
                  << std::endl;
        return 2;
      }
      return tulpor::ops::backup_command(store.file, options.backup_to);
    }

    // The data folder is prepared for PostgreSQL stores too, because the signing key, Google
    // config, file storage and default releases folder are all read from or placed under it.
    prepare_data_dir(options.data_dir);
    // An SQLite file may sit outside the data folder, so its own folder is prepared as well. A
    // bare file name has no parent path and is left to the current directory.
    if (store.engine == tulpor::db::Engine::Sqlite && store.file.has_parent_path())
      prepare_data_dir(store.file.parent_path());

    // Opening applies the engine's embedded migrations, and the report records the versions before
    // and after and each version applied.
    tulpor::db::Database db(store, tulpor::db::embedded_migrations(store.engine));
    tulpor::db::set_retry_drill(options.store_retry_drill);
    const auto& report = db.migration_report();
    // The line reads, for example, "at schema version 12 (applied 3 migrations from version 9)",
    // and the plural is dropped when exactly one was applied.
    std::cerr << "tulpor-server: database " << store.describe() << " at schema version "
              << report.version_after;
    if (!report.applied.empty()) {
      std::cerr << " (applied " << report.applied.size() << " migration"
                << (report.applied.size() == 1 ? "" : "s") << " from version "
                << report.version_before << ")";
    }
    std::cerr << std::endl;

    // These commands run after the migration, so they see the current schema, and each returns its
    // own status without starting the server. --migrate only prints, because the migrations were
    // already applied at open.
    if (options.create_owner)
      return create_owner(db, options.email);
    if (options.verify_chain)
      return tulpor::audit::chain::verify_command(db, options.chain_clinic, options.expect_head,
                                                  std::cout);
    if (options.migrate)
      return tulpor::ops::report_migrations(report, tulpor::db::embedded_migrations(store.engine),
                                            std::cout);
    // Rows written before the chain existed get their links once (docs/audit-chain.md).
    if (const auto linked = tulpor::audit::chain::link_existing_rows(db); linked > 0)
      std::cerr << "tulpor-server: linked " << linked << " earlier rows into the audit chain"
                << std::endl;

    tulpor::auth::AuthSettings auth_settings;
    auth_settings.access_token_seconds = options.access_token_seconds;
    auth_settings.signup_enabled = options.allow_signup;
    // One secret for every instance: PostgreSQL keeps it in the store (instances on several
    // machines), SQLite in the data folder (docs/operations.md).
    const std::string signing_key =
        db.engine() == tulpor::db::Engine::Postgres
            ? tulpor::auth::store_signing_key(db,
                                              tulpor::auth::read_signing_key_file(options.data_dir)
                                                  .value_or(tulpor::auth::new_signing_key()))
            : tulpor::auth::load_or_create_signing_key(options.data_dir);
    tulpor::auth::AuthService auth(db, signing_key, auth_settings);

    std::string demo_text;
    // An empty account list is reported as a store that already has accounts. The demo text is
    // held back and printed only after listening succeeds.
    if (options.demo) {
      const auto accounts =
          tulpor::demo::create_demo_clinic(db, options.data_dir, options.demo_mail_domain);
      if (accounts.empty()) {
        std::cerr << "tulpor-server: --demo: this store already has accounts; nothing created"
                  << std::endl;
      } else {
        demo_text = tulpor::auth::demo_accounts_text(accounts);
      }
    }

    const auto google = tulpor::auth::load_google_config(options.data_dir);
    // QR invoices go to the sandbox provider only when asked for (--payment-sandbox, --demo);
    // until real Click/Payme adapters exist there is no other (docs/payment-qr.md).
    std::optional<tulpor::api::payment_qr::SandboxGateway> qr_sandbox;
    // When the flag is off, the optional stays empty and Services receives a null gateway below.
    if (options.payment_sandbox) {
      qr_sandbox.emplace();
      std::cerr << "tulpor-server: QR payments go to the test provider (--payment-sandbox): its "
                   "page marks invoices paid and moves no money"
                << std::endl;
    }
    // The PIN lock base is a process-wide setting, set before any request can reach the
    // shift-operator routes.
    tulpor::api::shift_operators::set_pin_lock_base(std::chrono::seconds(options.pin_lock_seconds));
    tulpor::printing::RawPrinterLink printer_link;

    // Realtime: committed changes of the watched tables go from the writer to the hub, which
    // fans them out to the WebSocket channels of the same clinic.
    auto hub = std::make_shared<tulpor::realtime::Hub>(db.read([](tulpor::db::Connection& c) {
      return tulpor::realtime::watched_table_columns(c);
    }),
                                                       [&auth] { return auth.now(); });
    // The sink holds only a weak_ptr, so it never keeps the hub alive; once the hub is gone,
    // lock() fails and changes are dropped.
    db.set_change_sink([weak = std::weak_ptr<tulpor::realtime::Hub>(hub)](
                           std::vector<tulpor::db::RowChange> changes) {
      if (auto h = weak.lock())
        h->publish(std::move(changes));
    });
    // Declared after the hub, so it is destroyed first and clears the sink before the hub goes
    // away.
    struct StopCapture {
      tulpor::db::Database& db;
      ~StopCapture() { db.set_change_sink({}); }
    } stop_capture{db};
    tulpor::realtime::Endpoint realtime(*hub, auth);

    // Positional aggregate initialization, so the order must match the Services declaration. The
    // null slots are filled later: google_keys below and password_pool once the pool exists.
    // Without a releases folder option, data_dir/releases is used.
    tulpor::api::Services services{
        db,
        auth,
        google ? &*google : nullptr,
        options.cors_origins,
        qr_sandbox ? &*qr_sandbox : nullptr,
        options.public_url,
        &printer_link,
        hub.get(),
        nullptr,  // the password pool, set once the server exists
        options.trusted_proxies,
        nullptr,
        options.releases_dir.empty() ? options.data_dir / "releases" : options.releases_dir};
    // Google's signing keys, fetched when the first ID token needs them.
    std::optional<tulpor::auth::JwksCache> google_keys;
    if (google) {
      google_keys.emplace(google->jwks_uri, tulpor::auth::fetch_document);
      services.google_keys = &*google_keys;
    }
    // Files live under data_dir/storage. Their link key is derived from the same signing key as
    // the tokens, so it follows the same secret across instances.
    tulpor::storage::Service storage(
        db, auth,
        {options.data_dir / "storage", tulpor::storage::link_key_from(signing_key),
         options.max_file_bytes});
    tulpor::http::Router router;
    tulpor::api::register_all(router, services);
    storage.register_routes(router);

    // Without embedded assets the server still runs and only the site answers 503, so this is a
    // warning rather than an exit.
    tulpor::http::StaticSite site(tulpor::webassets::embedded());
    if (!site.available()) {
      std::cerr << "tulpor-server: the interface is not built into this program; '/' answers 503 "
                   "(run 'make build')"
                << std::endl;
    }
    tulpor::http::CorsPolicy cors(options.cors_origins);
    tulpor::http::Dispatcher dispatcher(router, site, cors);
    tulpor::http::AccessLog log(std::cerr);
    tulpor::http::Server server(dispatcher, log, pool_size());
    // WebSocket upgrades go to the realtime endpoint, and request bodies are spooled through the
    // storage service.
    server.set_upgrade_handler(&realtime);
    server.set_body_spool(&storage);
    // A stop that finds requests still running after its grace ends their statements.
    server.set_stop_interrupt([&db] { db.interrupt(); });
    // Declared after the server so that it stops first: its waiting jobs hold connections of
    // the server and are answered before the server goes.
    tulpor::auth::PasswordPool password_pool;
    // Assigned before the server starts listening.
    services.password_pool = &password_pool;

    boost::asio::ip::tcp::endpoint endpoint;
    // Only a listen failure is caught here: it gives status 1 with the address, port and system
    // message. Other errors reach the outer catch.
    try {
      endpoint = server.listen(options.bind, options.port);
    } catch (const boost::system::system_error& e) {
      std::cerr << "tulpor-server: cannot listen on " << options.bind << ":" << options.port << ": "
                << e.code().message() << std::endl;
      return 1;
    }
    if (google) {
      // The server's own pages may be sign-in return addresses too.
      const auto own = google->redirect_uri.substr(0, google->redirect_uri.find('/', 8));
      services.redirect_origins.push_back(own);
      std::cerr << "tulpor-server: Google sign-in is on (" << tulpor::auth::kGoogleConfigFile << ")"
                << std::endl;
    }
    const auto address = endpoint.address();
    // IPv6 addresses are bracketed so that the printed address with its port forms a valid URL.
    const std::string host =
        address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    std::cout << "tulpor-server: listening on http://" << host << ":" << endpoint.port()
              << std::endl;
    if (!demo_text.empty())
      std::cout << demo_text << std::flush;

    // Blocks until a stop signal. Afterwards locals are destroyed in reverse order: the password
    // pool first, then the server, then the capture guard and the hub.
    server.run();
    std::cerr << "tulpor-server: stopped" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "tulpor-server: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
