/*
 * Runs the OAuth / OpenID Connect sign-in around the ID-token check. load_google_config reads the
 * client settings from the data folder. make_state and read_state carry the redirect target, an
 * expiry and a hash of the browser's nonce through the provider in an HMAC-signed state value.
 * fetch_provider_user trades the returned code for tokens at the token endpoint and verifies the
 * ID token against the nonce derived by oidc_nonce. Every HTTP request, including the key-set
 * fetches that JwksCache makes through fetch_document, goes through http_call.
 */
#include "auth/oauth.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "auth/crypto.h"
#include "auth/id_token.h"

namespace tulpor::auth {

namespace {

// Absent, non-string and empty members all give nullopt, so an empty value in the config file
// counts as missing.
std::optional<std::string> field(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string() || j[key].get_ref<const std::string&>().empty())
    return std::nullopt;
  return j[key].get<std::string>();
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl's write callback appends each chunk to the body string and returns the full byte count;
// any other count makes libcurl abort the transfer.
std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One HTTPS request; the body of a 2xx answer, else throws.
std::string http_call(const std::string& url, const std::string* post_form,
                      const std::string* bearer) {
  // Global initialisation runs once per process through the static; if it failed, every later call
  // throws without retrying.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised)
    throw std::runtime_error("libcurl could not be initialised");
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl)
    throw std::runtime_error("libcurl could not be initialised");
  std::string body;
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  curl_slist* list = curl_slist_append(nullptr, "Accept: application/json");
  if (bearer)
    list = curl_slist_append(list, ("Authorization: Bearer " + *bearer).c_str());
  // libcurl reads the list during curl_easy_perform; holding it in headers frees it once this
  // function returns or throws.
  headers.reset(list);
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  // The whole transfer is capped at 15 seconds. NOSIGNAL keeps libcurl's timeouts from using
  // signals, which matters when several threads make requests.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 15L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // Only https and http are permitted, so an address with another scheme fails in
  // curl_easy_perform.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
  // Setting POSTFIELDS turns the request into a POST with that body; without it the request is a
  // GET. libcurl uses the string in place, and post_form outlives the perform call.
  if (post_form)
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, post_form->c_str());
  const CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK)
    throw std::runtime_error(std::string("provider unreachable: ") + curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // A completed transfer with a non-2xx status still throws, carrying only the status code and not
  // the body.
  if (status < 200 || status > 299)
    throw std::runtime_error("provider answered HTTP " + std::to_string(status));
  return body;
}

// The origin is everything before the first '/', '?' or '#' after "://": the scheme, host and any
// port, exactly as written. An address without a scheme gives an empty string, which
// redirect_allowed refuses.
std::string origin_of(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos)
    return {};
  const auto end = url.find_first_of("/?#", scheme + 3);
  return std::string(url.substr(0, end));
}

}  // namespace

std::optional<OAuthConfig> load_google_config(const std::filesystem::path& data_dir) {
  const auto file = data_dir / kGoogleConfigFile;
  std::error_code ec;
  // A file whose existence cannot be checked returns nullopt, the same as a missing file.
  if (!std::filesystem::exists(file, ec))
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto j = nlohmann::json::parse(text.str(), nullptr, false);
  const std::string where = file.string() + ": ";
  if (j.is_discarded() || !j.is_object())
    throw std::runtime_error(where + "not a JSON object");
  OAuthConfig c;
  auto required = [&](const char* key) {
    auto v = field(j, key);
    if (!v)
      throw std::runtime_error(where + "\"" + key + "\" is missing");
    return *v;
  };
  c.client_id = required("client_id");
  c.client_secret = required("client_secret");
  c.redirect_uri = required("redirect_uri");
  // Optional members override the values OAuthConfig already holds; "issuer" replaces the whole
  // list of accepted issuers with the one given.
  if (auto v = field(j, "authorization_endpoint"))
    c.authorization_endpoint = *v;
  if (auto v = field(j, "token_endpoint"))
    c.token_endpoint = *v;
  if (auto v = field(j, "jwks_uri"))
    c.jwks_uri = *v;
  if (auto v = field(j, "issuer"))
    c.issuers = {*v};
  for (const auto* url :
       {&c.redirect_uri, &c.authorization_endpoint, &c.token_endpoint, &c.jwks_uri}) {
    if (!url->starts_with("https://") && !url->starts_with("http://"))
      throw std::runtime_error(where + "'" + *url + "' is not an http(s) address");
  }
  // The file holds the client secret, so once it has loaded cleanly it is narrowed to owner read
  // and write. A failure to change the mode is ignored through ec.
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
      std::filesystem::perm_options::replace, ec);
  return c;
}

bool redirect_allowed(std::string_view redirect_to, const std::vector<std::string>& origins) {
  if (redirect_to == kDesktopCallback)
    return true;
  const std::string origin = origin_of(redirect_to);
  // A space, CR, LF or backslash anywhere refuses the address. Otherwise its origin must equal one
  // of `origins` exactly, character for character.
  if (origin.empty() || redirect_to.find_first_of(" \r\n\\") != std::string_view::npos)
    return false;
  for (const auto& o : origins) {
    if (o == origin)
      return true;
  }
  return false;
}

std::string make_state(std::string_view key, std::string_view redirect_to, std::int64_t expires_at,
                       std::string_view browser_nonce) {
  // Only a hash of the browser nonce enters the state, under its own prefix, so the state can be
  // matched to the browser without carrying the nonce itself.
  const std::string payload = base64url_encode(nlohmann::json{
      {"r", redirect_to},
      {"e", expires_at},
      {"b", browser_binding(browser_nonce)}}.dump());
  // The "oauth-state." prefix keeps this MAC distinct from other HMACs made with the same key. The
  // state is the encoded payload, a dot, then the encoded MAC.
  return payload + "." + base64url_encode(hmac_sha256(key, "oauth-state." + payload));
}

std::optional<StateContent> read_state(std::string_view key, std::string_view state,
                                       std::int64_t now) {
  // base64url text never contains a dot, so the first dot is the separator.
  const auto dot = state.find('.');
  if (dot == std::string_view::npos)
    return std::nullopt;
  const auto payload = state.substr(0, dot);
  const auto mac = base64url_decode(state.substr(dot + 1));
  // The MAC is checked before the payload is decoded, so content this key did not sign is never
  // parsed.
  if (!mac || !equal_constant_time(*mac, hmac_sha256(key, "oauth-state." + std::string(payload))))
    return std::nullopt;
  const auto bytes = base64url_decode(payload);
  if (!bytes)
    return std::nullopt;
  const auto j = nlohmann::json::parse(*bytes, nullptr, false);
  // A state is expired from e on: e 500 is refused at now 500. After that, r and b must both be
  // non-empty strings.
  if (j.is_discarded() || !j.is_object() || !j.contains("e") || !j["e"].is_number_integer() ||
      now >= j["e"].get<std::int64_t>())
    return std::nullopt;
  auto r = field(j, "r");
  auto b = field(j, "b");
  if (!r || !b)
    return std::nullopt;
  return StateContent{*r, *b};
}

std::string browser_binding(std::string_view browser_nonce) {
  return sha256_hex("oauth-browser." + std::string(browser_nonce));
}

// The prefix differs from browser_binding's, so the nonce sent to the provider and the binding
// kept in the state are different values, though both come from the same browser nonce.
std::string oidc_nonce(std::string_view browser_nonce) {
  return sha256_hex("oidc-nonce." + std::string(browser_nonce));
}

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Only letters, digits and - _ . ~ pass through; everything else, space included, becomes %XX
    // in upper-case hex. For example, "a b/c" gives "a%20b%2Fc".
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

std::string fetch_document(const std::string& url) {
  // Has the shape of JwksCache::Fetch: a plain GET without credentials.
  return http_call(url, nullptr, nullptr);
}

ProviderUser fetch_provider_user(const OAuthConfig& config, JwksCache& keys, std::string_view code,
                                 std::string_view nonce, std::int64_t now) {
  // The authorization code, client id, client secret and configured redirect_uri all travel
  // form-encoded in the POST body.
  const std::string form = "grant_type=authorization_code&code=" + form_encode(code) +
                           "&client_id=" + form_encode(config.client_id) +
                           "&client_secret=" + form_encode(config.client_secret) +
                           "&redirect_uri=" + form_encode(config.redirect_uri);
  const auto tokens =
      nlohmann::json::parse(http_call(config.token_endpoint, &form, nullptr), nullptr, false);
  if (tokens.is_discarded() || !tokens.is_object())
    throw std::runtime_error("provider's token answer is not JSON");
  const auto id_token = field(tokens, "id_token");
  if (!id_token)
    throw std::runtime_error("provider gave no ID token");
  IdTokenExpectations expect;
  expect.issuers = config.issuers;
  expect.audience = config.client_id;
  expect.nonce = std::string(nonce);
  expect.now = now;
  // Throws IdTokenError for a refused token and std::runtime_error when the keys cannot be
  // fetched; either one stops the sign-in here.
  const auto claims = verify_id_token(*id_token, keys, expect);
  ProviderUser user;
  user.subject = field(claims, "sub").value_or("");
  user.email = field(claims, "email").value_or("");
  // email_verified is true for the boolean true or the string "true"; any other value, or no
  // claim, gives false.
  user.email_verified = claims.contains("email_verified") &&
                        (claims["email_verified"] == true || claims["email_verified"] == "true");
  user.name = field(claims, "name").value_or("");
  // sub and email are both required; a token lacking either throws even though it verified.
  if (user.subject.empty() || user.email.empty())
    throw std::runtime_error("provider gave no subject or e-mail");
  return user;
}

}  // namespace tulpor::auth
