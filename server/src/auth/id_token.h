#pragma once
// OpenID Connect ID tokens: RS256 signatures checked against the provider's published keys
// (a JWKS document, fetched and cached), then the claims that bind the token to us: issuer,
// audience (our client id), expiry and the nonce of the sign-in that asked for it. RSA comes from
// OpenSSL's libcrypto.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::auth {

// An RSA public key (opaque; holds an OpenSSL key).
class RsaPublicKey {
 public:
  // From a JWK of kty "RSA" (base64url `n` and `e`); throws std::runtime_error.
  static std::shared_ptr<const RsaPublicKey> from_jwk(const nlohmann::json& jwk);
  ~RsaPublicKey();
  RsaPublicKey(const RsaPublicKey&) = delete;
  RsaPublicKey& operator=(const RsaPublicKey&) = delete;

  // RSASSA-PKCS1-v1_5 with SHA-256 over `message`.
  bool verify_sha256(std::string_view message, std::string_view signature) const;

  struct Impl;
  explicit RsaPublicKey(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

// The provider's keys by `kid`, fetched from its JWKS address and kept for an hour; a key id not
// in the cache fetches again, at most once a minute.
class JwksCache {
 public:
  // Fetch: the document at the address; throws std::runtime_error when it cannot be had.
  using Fetch = std::function<std::string(const std::string& url)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  JwksCache(std::string url, Fetch fetch, Clock clock = {});

  // Null when the provider has no such key (after a fresh fetch); throws when fetching fails.
  std::shared_ptr<const RsaPublicKey> key(const std::string& kid);

 private:
  std::string url_;
  Fetch fetch_;
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const RsaPublicKey>> keys_;
  std::optional<std::chrono::steady_clock::time_point> fetched_at_;
};

struct IdTokenExpectations {
  std::vector<std::string> issuers;  // any one of them
  std::string audience;              // our client id
  std::string nonce;                 // empty: none was sent
  std::int64_t now = 0;              // Unix seconds
  std::int64_t leeway_seconds = 60;  // clocks differ a little
};

// Why a token was refused (no secret in the text).
class IdTokenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The token's claims when its signature and claims hold; throws IdTokenError otherwise (and
// std::runtime_error when the keys cannot be fetched).
nlohmann::json verify_id_token(std::string_view token, JwksCache& keys,
                               const IdTokenExpectations& expect);

}  // namespace tulpor::auth
