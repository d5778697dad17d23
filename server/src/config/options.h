#pragma once
// The command line of tulpor-server.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/database_url.h"

namespace tulpor::config {

inline constexpr std::string_view kDefaultBind = "127.0.0.1";
inline constexpr std::uint16_t kDefaultPort = 4000;
inline constexpr std::string_view kDefaultDemoMailDomain = "demo.tulpor.uz";

// A bad command line: main prints the message and exits with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string bind{kDefaultBind};
  std::uint16_t port = kDefaultPort;
  std::filesystem::path data_dir;
  // Where the clinic data lives; see database_target().
  std::string database_url;
  // --releases-dir: the desktop program's releases served at /download/ (default:
  // <data-dir>/releases, resolved by main).
  std::filesystem::path releases_dir;
  std::vector<std::string> cors_origins;  // the default list unless --cors-origin was given
  // --trusted-proxy: reverse proxies whose X-Forwarded-For is believed (none by default).
  std::vector<std::string> trusted_proxies;
  bool help = false;
  bool version = false;

  // "create-owner": make an owner account (password on standard input) and exit.
  bool create_owner = false;
  std::string email;  // --email, for create-owner

  // "migrate": apply the store's migrations, report them and exit.
  bool migrate = false;
  // "backup --to FILE": an online copy of the SQLite store into FILE (which must not exist).
  bool backup = false;
  std::filesystem::path backup_to;
  // "copy-store --from sqlite:FILE --to URL": a clinic's SQLite store copied into a new store.
  bool copy_store = false;
  std::string copy_from;
  std::string copy_to;

  // "verify-chain [--clinic ID] [--expect-head HASH]": walk the clinics' hash chains, report the
  // first break of each and exit (1 on a break).
  bool verify_chain = false;
  std::optional<std::string> chain_clinic;
  std::optional<std::string> expect_head;

  // "routes": print the method and path pattern of every route as JSON and exit (no data folder,
  // no store, no port).
  bool list_routes = false;

  // --demo: create the demo clinic on a fresh store and allow sign-up.
  bool demo = false;
  bool allow_signup = false;  // --allow-signup (implied by --demo)
  std::string demo_mail_domain{kDefaultDemoMailDomain};
  // --public-url: the address at which phones and browsers of the clinic's network reach this
  // server ("scheme://host[:port][/prefix]", no trailing slash); empty: taken from the Host header
  // of the request that needs it (see docs/payment-qr.md).
  std::string public_url;
  // --payment-sandbox (implied by --demo): QR invoices go to the built-in test provider, whose page
  // marks them paid without money. Off: no QR provider is configured.
  bool payment_sandbox = false;
  // The first lock of an operator's PIN after the wrong attempts; each further lock doubles, up
  // to a day. TULPOR_PIN_LOCK_SECONDS overrides it (for tests).
  std::int64_t pin_lock_seconds = 15 * 60;
  // Access-token lifetime; TULPOR_ACCESS_TOKEN_SECONDS overrides it (for tests).
  std::int64_t access_token_seconds = 3600;
  // --max-file-mb: the largest file of the storage service (/storage/v1); TULPOR_MAX_FILE_BYTES
  // overrides it in bytes (for tests).
  std::uint64_t max_file_bytes = 25ull * 1024 * 1024;
  // TULPOR_STORE_RETRY_DRILL=1: every store write runs twice, its first commit withheld as if a
  // concurrent transaction had won (db/retry_drill.h). For tests.
  bool store_retry_drill = false;
};

// Reads an environment variable; empty optional when unset.
using GetEnv = std::function<std::optional<std::string>(const char*)>;

// Parses argv[1..]; throws UsageError. `--name value` and `--name=value` are both accepted.
Options parse_options(std::span<const std::string_view> args, const GetEnv& env);

// The store named by the options: the SQLite file <data-dir>/tulpor.db by default, or the store
// of --database-url. Throws UsageError for a URL of a store this build cannot use.
tulpor::db::DatabaseTarget database_target(const Options& options);

std::string usage_text();

}  // namespace tulpor::config
