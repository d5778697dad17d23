#pragma once
// Google sign-in through OpenID Connect (authorization-code flow on the server's side, tokens to
// the interface in the address fragment, as the client's implicit flow expects). Configured by
// <data-dir>/oauth-google.json; without that file the provider is off.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::auth {

inline constexpr const char* kGoogleConfigFile = "oauth-google.json";
inline constexpr const char* kDesktopCallback = "tulpor://auth-callback";

struct OAuthConfig {
  std::string client_id;
  std::string client_secret;
  std::string redirect_uri;  // this server's /auth/v1/callback as the provider knows it
  std::string authorization_endpoint = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string token_endpoint = "https://oauth2.googleapis.com/token";
  // Where the provider publishes the keys its ID tokens are signed with, and the issuers its
  // tokens may name.
  std::string jwks_uri = "https://www.googleapis.com/oauth2/v3/certs";
  std::vector<std::string> issuers = {"https://accounts.google.com", "accounts.google.com"};
};

// Reads the config file; nullopt when it does not exist; throws std::runtime_error with a clear
// text when it exists but is unusable.
std::optional<OAuthConfig> load_google_config(const std::filesystem::path& data_dir);

// Where a sign-in may return to: the desktop program's callback, or a page on one of `origins`
// (the interface's origins and this server's own).
bool redirect_allowed(std::string_view redirect_to, const std::vector<std::string>& origins);

// The state parameter: the return address, an expiry and the hash of the browser's cookie
// nonce, signed with the server's key.
std::string make_state(std::string_view key, std::string_view redirect_to, std::int64_t expires_at,
                       std::string_view browser_nonce);
struct StateContent {
  std::string redirect_to;
  std::string browser_binding;  // compare with browser_binding(cookie)
};
// nullopt when forged or expired.
std::optional<StateContent> read_state(std::string_view key, std::string_view state,
                                       std::int64_t now);
std::string browser_binding(std::string_view browser_nonce);
// The OpenID `nonce` sent to the provider for a sign-in started with this cookie nonce; the ID
// token must carry it back.
std::string oidc_nonce(std::string_view browser_nonce);

// The cookie that ties a sign-in to the browser that started it.
inline constexpr const char* kStateCookie = "tulpor-oauth";

std::string form_encode(std::string_view text);

struct ProviderUser {
  std::string subject;
  std::string email;
  bool email_verified = false;
  std::string name;
};

class JwksCache;

// Exchanges the code for tokens and reads the user from the verified ID token; throws
// std::runtime_error (no secrets in it).
ProviderUser fetch_provider_user(const OAuthConfig& config, JwksCache& keys, std::string_view code,
                                 std::string_view nonce, std::int64_t now);

// GET of a JSON document (the provider's keys); throws std::runtime_error.
std::string fetch_document(const std::string& url);

}  // namespace tulpor::auth
