#pragma once
// Google sign-in through OpenID Connect (authorization-code flow on the server's side, tokens to
// the interface in the address fragment, as the client's implicit flow expects). Configured by
// <data-dir>/oauth-google.json; without that file the provider is off.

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
  std::string userinfo_endpoint = "https://openidconnect.googleapis.com/v1/userinfo";
};

// Reads the config file; nullopt when it does not exist; throws std::runtime_error with a clear
// text when it exists but is unusable.
std::optional<OAuthConfig> load_google_config(const std::filesystem::path& data_dir);

// Where a sign-in may return to: the desktop program's callback, or a page on one of `origins`
// (the interface's origins and this server's own).
bool redirect_allowed(std::string_view redirect_to, const std::vector<std::string>& origins);

// The state parameter: the return address and an expiry, signed with the server's key.
std::string make_state(std::string_view key, std::string_view redirect_to, std::int64_t expires_at);
std::optional<std::string> read_state(std::string_view key, std::string_view state,
                                      std::int64_t now);

std::string form_encode(std::string_view text);

struct ProviderUser {
  std::string subject;
  std::string email;
  bool email_verified = false;
  std::string name;
};

// Exchanges the code for tokens and reads the user; throws std::runtime_error (no secrets in it).
ProviderUser fetch_provider_user(const OAuthConfig& config, std::string_view code);

}  // namespace tulpor::auth
