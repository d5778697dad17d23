#pragma once
// What route handlers may use. Groups receive it at registration and capture what they need.

namespace tulpor::db {
class Database;
}
#include <filesystem>
#include <string>
#include <vector>

namespace tulpor::printing {
class RawPrinterLink;
}
namespace tulpor::realtime {
class Hub;
}
namespace tulpor::auth {
class AuthService;
class PasswordPool;
class JwksCache;
struct OAuthConfig;
}  // namespace tulpor::auth

namespace tulpor::api {

namespace payment_qr {
class Gateway;
}

struct Services {
  tulpor::db::Database& db;
  tulpor::auth::AuthService& auth;
  // Google sign-in; null when the server has no OpenID client configured.
  const tulpor::auth::OAuthConfig* google = nullptr;
  // Origins a sign-in may return to (besides the desktop callback).
  std::vector<std::string> redirect_origins;
  // The provider of QR invoices (the sandbox until real adapters are configured).
  payment_qr::Gateway* qr_gateway = nullptr;
  // --public-url; empty: QR page addresses come from the request's Host header.
  std::string public_url;
  // Raw TCP to the clinic's network printers; null: the print route answers 503.
  tulpor::printing::RawPrinterLink* printer_link = nullptr;
  // Realtime channels. Table changes reach it by themselves (the database's change capture);
  // routes need it only for what is not a table change. Null in tests that build no hub.
  tulpor::realtime::Hub* realtime = nullptr;
  // Password hashing off the request threads; null: hashed on the request thread (tests that
  // build no pool).
  tulpor::auth::PasswordPool* password_pool = nullptr;
  // --trusted-proxy: peers whose X-Forwarded-For names the client (for sign-in throttling).
  std::vector<std::string> trusted_proxies;
  // The provider's signing keys for Google's ID tokens; null when Google is off.
  tulpor::auth::JwksCache* google_keys = nullptr;
  // The desktop program's releases (/download/...); empty: none are published.
  std::filesystem::path releases_dir;
};

}  // namespace tulpor::api
