/*
 * Turns the command line and the environment into Options, refusing bad input with UsageError.
 * parse_options takes options in any order, written as --name value or --name=value; a command
 * word is recognised only as the first argument. The helpers check each value as it is read. After
 * the loop it checks that options fit the chosen command, reads the TULPOR_* environment settings,
 * fills in the default CORS list and data folder, and validates the store URL through
 * database_target. usage_text is the help text shown for these options.
 */
#include "config/options.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>

#include "http/cors.h"

namespace tulpor::config {

namespace {

// from_chars reads plain decimal digits only, so "", "4000x", "-1" and "70000" are all refused. 0
// is accepted; the usage text says it picks a free port.
std::uint16_t parse_port(std::string_view text) {
  unsigned value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end || value > 65535) {
    throw UsageError("invalid --port '" + std::string(text) + "' (expected 0-65535)");
  }
  return static_cast<std::uint16_t>(value);
}

void check_bind(const std::string& text) {
  boost::system::error_code ec;
  // make_address accepts numeric IPv4 or IPv6 text only, so a host name such as localhost is
  // refused.
  boost::asio::ip::make_address(text, ec);
  if (ec) {
    throw UsageError("invalid --bind '" + text +
                     "' (expected an IP address such as 127.0.0.1 or 0.0.0.0)");
  }
}

// "scheme://host[:port]", nothing after it.
void check_origin(const std::string& origin) {
  const auto sep = origin.find("://");
  const bool ok = sep != std::string::npos && sep > 0 && origin.size() > sep + 3 &&
                  origin.find_first_of("/?#* ", sep + 3) == std::string::npos;
  if (!ok) {
    throw UsageError("invalid --cors-origin '" + origin +
                     "' (expected scheme://host[:port], for example http://192.168.1.10:4000)");
  }
}

// "http(s)://host[:port][/prefix]" without query, fragment or blanks; the trailing "/" dropped.
std::string checked_public_url(std::string url) {
  const bool scheme_ok = url.starts_with("http://") || url.starts_with("https://");
  // When "://" is missing, npos + 3 wraps around, but scheme_ok is then false and the && stops
  // before url[host_start] is read.
  const auto host_start = url.find("://") + 3;
  const bool ok = scheme_ok && url.size() > host_start && url[host_start] != '/' &&
                  url.size() <= 200 && url.find_first_of("?#*\"'<>\\ \t\r\n") == std::string::npos;
  if (!ok) {
    throw UsageError("invalid --public-url '" + url +
                     "' (expected http(s)://host[:port], for example http://192.168.1.10:4000)");
  }
  while (url.back() == '/')
    url.pop_back();
  return url;
}

void check_mail_domain(const std::string& domain) {
  // Only lower-case letters, digits, dots and hyphens are allowed, so "Demo.Tulpor.uz" is refused.
  const bool ok =
      !domain.empty() && domain.size() <= 200 && domain.front() != '.' && domain.back() != '.' &&
      domain.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") == std::string::npos;
  if (!ok) {
    throw UsageError("invalid --demo-mail-domain '" + domain +
                     "' (expected a lower-case domain such as demo.tulpor.uz)");
  }
}

std::filesystem::path default_data_dir(const GetEnv& env) {
  // A relative XDG_DATA_HOME is ignored and HOME is used instead.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    return std::filesystem::path(*xdg) / "tulpor";
  }
  auto home = env("HOME");
  if (!home || home->empty()) {
    // Reached only when XDG_DATA_HOME is unset, empty or relative.
    throw UsageError(
        "cannot choose a data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir)");
  }
  return std::filesystem::path(*home) / ".local" / "share" / "tulpor";
}

}  // namespace

Options parse_options(std::span<const std::string_view> args, const GetEnv& env) {
  Options o;
  bool origins_given = false;
  // i also advances inside value() when the value is taken from the next argument, so that
  // argument is not read again as an option.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string> inline_value;
    // Only arguments starting with "--" split at their first '=': "--port=4000" gives the name
    // "--port" and the value "4000", and "--x=a=b" keeps "a=b" as the value. Command words and -h
    // are matched whole.
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inline_value = std::string(arg.substr(eq + 1));
      }
    }
    auto value = [&]() -> std::string {
      if (inline_value)
        return *inline_value;
      if (i + 1 >= args.size())
        throw UsageError("option " + std::string(name) + " needs a value");
      // Takes the next argument whatever it looks like, so "--email --port" uses "--port" as the
      // e-mail.
      return std::string(args[++i]);
    };
    // Flags refuse an inline value, for example "--demo=1".
    auto no_value = [&] {
      if (inline_value)
        throw UsageError("option " + std::string(name) + " takes no value");
    };

    if (name == "--help" || name == "-h") {
      no_value();
      o.help = true;
    } else if (name == "--version") {
      no_value();
      o.version = true;
    } else if (name == "--bind") {
      o.bind = value();
      check_bind(o.bind);
    } else if (name == "--port") {
      o.port = parse_port(value());
    } else if (name == "--max-file-mb") {
      const std::string text = value();
      std::uint64_t mb = 0;
      const auto* end = text.data() + text.size();
      const auto [ptr, ec] = std::from_chars(text.data(), end, mb);
      // "--max-file-mb 25" gives 26214400 bytes. TULPOR_MAX_FILE_BYTES is read after the loop and
      // replaces this value when it is set.
      if (ec != std::errc{} || ptr != end || mb < 1 || mb > 2048)
        throw UsageError("invalid --max-file-mb '" + text + "' (expected 1-2048)");
      o.max_file_bytes = mb * 1024 * 1024;
    } else if (name == "--data-dir") {
      const std::string dir = value();
      if (dir.empty())
        throw UsageError("invalid --data-dir '' (expected a folder)");
      o.data_dir = dir;
    } else if (name == "--releases-dir") {
      const std::string dir = value();
      if (dir.empty())
        throw UsageError("invalid --releases-dir '' (expected a folder)");
      o.releases_dir = dir;
    } else if (name == "--database-url") {
      o.database_url = value();
      if (o.database_url.empty())
        throw UsageError("invalid --database-url ''");
    } else if (name == "--cors-origin") {
      std::string origin = value();
      check_origin(origin);
      // The first --cors-origin clears the preset list, so the given origins replace it rather
      // than add to it. Later ones append.
      if (!origins_given)
        o.cors_origins.clear();
      origins_given = true;
      o.cors_origins.push_back(std::move(origin));
    } else if (name == "--trusted-proxy") {
      std::string proxy = value();
      boost::system::error_code ec;
      const auto address = boost::asio::ip::make_address(proxy, ec);
      if (ec)
        throw UsageError("invalid --trusted-proxy '" + proxy + "' (expected an IP address)");
      // Stored in make_address's normalised text form rather than as typed.
      o.trusted_proxies.push_back(address.to_string());
    } else if (name == "--public-url") {
      o.public_url = checked_public_url(value());
    } else if (name == "--demo") {
      // --demo implies --allow-signup and --payment-sandbox.
      no_value();
      o.demo = true;
      o.allow_signup = true;
      o.payment_sandbox = true;
    } else if (name == "--payment-sandbox") {
      no_value();
      o.payment_sandbox = true;
    } else if (name == "--allow-signup") {
      no_value();
      o.allow_signup = true;
    } else if (name == "--demo-mail-domain") {
      o.demo_mail_domain = value();
      check_mail_domain(o.demo_mail_domain);
    } else if (name == "--email") {
      o.email = value();
    } else if (i == 0 && arg == "create-owner") {
      o.create_owner = true;
    } else if (name == "--to") {
      const std::string to = value();
      if (to.empty())
        throw UsageError("invalid --to ''");
      // One --to serves both backup and copy-store; the checks after the loop refuse it with any
      // other command.
      o.backup_to = to;
      o.copy_to = to;
    } else if (name == "--from") {
      o.copy_from = value();
      if (o.copy_from.empty())
        throw UsageError("invalid --from ''");
    } else if (i == 0 && arg == "migrate") {
      o.migrate = true;
    } else if (i == 0 && arg == "backup") {
      o.backup = true;
    } else if (i == 0 && arg == "copy-store") {
      o.copy_store = true;
    } else if (i == 0 && arg == "verify-chain") {
      o.verify_chain = true;
    } else if (name == "--clinic") {
      o.chain_clinic = value();
      // Takes 1 to 64 characters.
      if (o.chain_clinic->empty() || o.chain_clinic->size() > 64)
        throw UsageError("invalid --clinic '" + *o.chain_clinic + "'");
    } else if (name == "--expect-head") {
      o.expect_head = value();
      const auto& h = *o.expect_head;
      // Needs exactly 64 lower-case hex digits; upper-case digits are refused.
      if (h.size() != 64 || h.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw UsageError("--expect-head takes the 64 lower-case hex digits of a head hash");
    } else if (i == 0 && arg == "routes") {
      o.list_routes = true;
    } else {
      throw UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  // These cross-checks run after every argument has been read, so order on the line does not
  // matter. --help excuses a command's missing required options (create-owner, backup,
  // copy-store), but not an option given without its command.
  if (!o.email.empty() && !o.create_owner)
    throw UsageError("--email belongs to the create-owner command");
  if (o.create_owner && o.email.empty() && !o.help)
    throw UsageError("create-owner needs --email");
  if (!o.copy_to.empty() && !o.backup && !o.copy_store)
    throw UsageError("--to belongs to the backup and copy-store commands");
  if (!o.copy_from.empty() && !o.copy_store)
    throw UsageError("--from belongs to the copy-store command");
  if ((o.chain_clinic || o.expect_head) && !o.verify_chain)
    throw UsageError("--clinic and --expect-head belong to the verify-chain command");
  if (o.backup && o.backup_to.empty() && !o.help)
    throw UsageError("backup needs --to FILE");
  if (o.copy_store && (o.copy_from.empty() || o.copy_to.empty()) && !o.help)
    throw UsageError("copy-store needs --from sqlite:FILE and --to URL");
  // Any argument besides "routes", even --help, is refused.
  if (o.list_routes && args.size() > 1)
    throw UsageError("the routes command takes no options");
  // An empty variable counts as unset. The access-token lifetime accepts 0, whereas the PIN lock
  // below needs at least 1.
  if (auto ttl = env("TULPOR_ACCESS_TOKEN_SECONDS"); ttl && !ttl->empty()) {
    std::int64_t seconds = 0;
    const auto* end = ttl->data() + ttl->size();
    const auto [ptr, ec] = std::from_chars(ttl->data(), end, seconds);
    if (ec != std::errc{} || ptr != end || seconds < 0 || seconds > 86400)
      throw UsageError("invalid TULPOR_ACCESS_TOKEN_SECONDS '" + *ttl + "' (expected 0-86400)");
    o.access_token_seconds = seconds;
  }
  if (auto lock = env("TULPOR_PIN_LOCK_SECONDS"); lock && !lock->empty()) {
    std::int64_t seconds = 0;
    const auto* end = lock->data() + lock->size();
    const auto [ptr, ec] = std::from_chars(lock->data(), end, seconds);
    if (ec != std::errc{} || ptr != end || seconds < 1 || seconds > 86400)
      throw UsageError("invalid TULPOR_PIN_LOCK_SECONDS '" + *lock + "' (expected 1-86400)");
    o.pin_lock_seconds = seconds;
  }
  if (auto bytes = env("TULPOR_MAX_FILE_BYTES"); bytes && !bytes->empty()) {
    std::uint64_t value = 0;
    const auto* end = bytes->data() + bytes->size();
    const auto [ptr, ec] = std::from_chars(bytes->data(), end, value);
    // The upper bound is 2048 MiB, or 2147483648 bytes, the same ceiling as --max-file-mb.
    if (ec != std::errc{} || ptr != end || value < 1 || value > 2048ull * 1024 * 1024)
      throw UsageError("invalid TULPOR_MAX_FILE_BYTES '" + *bytes + "' (expected 1-2147483648)");
    o.max_file_bytes = value;
  }
  if (auto drill = env("TULPOR_STORE_RETRY_DRILL"); drill && !drill->empty()) {
    // Only "0" and "1" are accepted; anything else, such as "true", is an error.
    if (*drill != "0" && *drill != "1")
      throw UsageError("invalid TULPOR_STORE_RETRY_DRILL '" + *drill + "' (expected 0 or 1)");
    o.store_retry_drill = *drill == "1";
  }
  // Runs after the loop, so the defaults apply only when no --cors-origin was given.
  if (!origins_given)
    o.cors_origins = tulpor::http::default_cors_origins();
  // help, version and routes need no data folder or store, so HOME need not be set for them. Every
  // other run gets a data folder and has its store URL checked here.
  const bool serves = !o.help && !o.version && !o.list_routes;
  if (o.data_dir.empty() && serves)
    o.data_dir = default_data_dir(env);
  if (serves)
    database_target(o);  // reject an unusable URL now
  return o;
}

tulpor::db::DatabaseTarget database_target(const Options& o) {
  // With no URL the store is DIR/tulpor.db. Parse errors are rethrown as UsageError prefixed with
  // the option's name.
  if (o.database_url.empty())
    return tulpor::db::sqlite_file(o.data_dir / "tulpor.db");
  try {
    return tulpor::db::parse_database_url(o.database_url);
  } catch (const tulpor::db::DatabaseUrlError& e) {
    throw UsageError(std::string("--database-url: ") + e.what());
  }
}

// The text is fixed and not built from parse_options, so an option added there needs its line
// added here too.
std::string usage_text() {
  return R"(Usage: tulpor-server [options]
       tulpor-server create-owner --email E [--data-dir DIR]
       tulpor-server routes
       tulpor-server migrate [--data-dir DIR] [--database-url URL]
       tulpor-server backup --to FILE [--data-dir DIR] [--database-url sqlite:PATH]
       tulpor-server copy-store --from sqlite:FILE --to postgresql://...
       tulpor-server verify-chain [--clinic ID] [--expect-head HASH] [--data-dir DIR]
                                  [--database-url URL]

The Tulpor Care clinic server: the clinic API, sign-in and the built interface.

Options:
  --bind ADDR           address to listen on (default 127.0.0.1; 0.0.0.0 for the clinic network)
  --port N              port to listen on (default 4000; 0 picks a free port)
  --data-dir DIR        data folder (default $XDG_DATA_HOME/tulpor, else ~/.local/share/tulpor)
  --database-url URL    store (default: the SQLite file DIR/tulpor.db; sqlite:PATH for another)
  --releases-dir DIR    the desktop program's signed releases, served at /download/ (manifest
                        latest.json and the packages; default DIR/releases of the data folder)
  --cors-origin ORIGIN  allow browser calls from ORIGIN (repeatable; replaces the default list
                        tulpor-app://localhost, to which development builds add
                        http://localhost:5173 and http://127.0.0.1:5173)
  --max-file-mb N       the largest file the storage service takes (default 25)
  --public-url URL      the address phones of the clinic's network reach this server at, for
                        the QR payment pages (default: the Host of the request)
  --trusted-proxy ADDR  a reverse proxy in front of this server (repeatable): for requests from
                        ADDR the client is the address X-Forwarded-For names (sign-in throttling);
                        without it X-Forwarded-For is ignored
  --demo                on a fresh store, create the demo clinic "Demo klinika" with one account
                        per role (passwords printed once, kept in DIR/demo-accounts.json);
                        also allows sign-up and turns on --payment-sandbox
  --payment-sandbox     take QR payments through the built-in test provider: its page at
                        /sandbox/pay/ID marks an invoice paid and moves no money (off: no QR
                        provider, QR invoices are refused)
  --demo-mail-domain D  mail domain of the demo accounts (default demo.tulpor.uz)
  --allow-signup        let anyone create an account through the sign-in service
  --help                show this text
  --version             show the version

create-owner reads the password (at least 8 characters) from standard input and creates an
account without a clinic; its first sign-in leads through the new-clinic wizard, which makes it
the clinic's owner.

migrate applies the migrations the store lacks, prints what it applied and exits (several
instances on one PostgreSQL: run it once before starting the new version).

backup writes an online copy of the SQLite store to FILE (which must not exist) while servers
keep running on it, checks the copy with SQLite's integrity check and prints its schema version.
A PostgreSQL store is backed up with pg_dump (docs/operations.md).

copy-store copies a clinic's SQLite store into a new, empty store (PostgreSQL): the target is
migrated, every table copied in one transaction, and the row count of every table and the
ledger's sum per account compared on both sides before it commits. Stop the clinic's server
first.

verify-chain walks every clinic's hash chain over its ledger postings and audit-log rows
(docs/audit-chain.md) and prints, per clinic, its length and head hash or the first break: the
row, what differs, the expected and the found hash. --expect-head checks that a head hash
exported earlier is still a row of the chain (a rewritten tail is caught so). Exit status 0
when whole, 1 on a break, 2 for an unknown clinic.

routes prints the method and path pattern of every route the server answers, as JSON, and exits;
it opens no data folder and listens nowhere.

When ready it prints one line on standard output:
  tulpor-server: listening on http://ADDR:PORT
)";
}

}  // namespace tulpor::config
