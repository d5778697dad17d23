/*
 * Verifies OpenID Connect ID tokens with OpenSSL. RsaPublicKey builds a public key from a JWK's
 * modulus and exponent and checks RS256 signatures, and JwksCache keeps the provider's keys by key
 * id, refetching the key set through its injected fetch function. verify_id_token splits the token
 * and checks the header, then looks the key up in the cache and verifies the signature over the
 * first two parts; only after that does it parse and check the claims. The deleters below let
 * unique_ptr free each OpenSSL object on every exit, throws included.
 */
#include "auth/id_token.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>

#include "auth/crypto.h"

namespace tulpor::auth {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
struct BldFree {
  void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};

// Reads one JWK member as an unsigned big-endian integer. A missing, non-text, undecodable or
// empty value throws, so a key is never built from a zero-length modulus or exponent.
std::unique_ptr<BIGNUM, BnFree> big_number(const nlohmann::json& jwk, const char* name) {
  if (!jwk.contains(name) || !jwk[name].is_string())
    throw std::runtime_error(std::string("JWK without '") + name + "'");
  const auto bytes = base64url_decode(jwk[name].get<std::string>());
  if (!bytes || bytes->empty())
    throw std::runtime_error(std::string("JWK '") + name + "' is not base64url");
  std::unique_ptr<BIGNUM, BnFree> bn(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()),
                static_cast<int>(bytes->size()), nullptr));
  if (!bn)
    throw std::runtime_error("out of memory");
  return bn;
}

// Absent or non-string members come back as nullopt, which compares unequal to any text. A check
// such as text(jwk, "kty") != "RSA" therefore refuses both a wrong value and a missing one.
std::optional<std::string> text(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string())
    return std::nullopt;
  return j[key].get<std::string>();
}

// A token part that fails decoding or is not a JSON object raises IdTokenError, so it surfaces as
// a refused token rather than a generic error.
nlohmann::json json_part(std::string_view part, const char* what) {
  const auto bytes = base64url_decode(part);
  if (!bytes)
    throw IdTokenError(std::string("ID token ") + what + " is not base64url");
  auto j = nlohmann::json::parse(*bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    throw IdTokenError(std::string("ID token ") + what + " is not a JSON object");
  return j;
}

}  // namespace

struct RsaPublicKey::Impl {
  std::unique_ptr<EVP_PKEY, PkeyFree> key;
};

RsaPublicKey::RsaPublicKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RsaPublicKey::~RsaPublicKey() = default;

std::shared_ptr<const RsaPublicKey> RsaPublicKey::from_jwk(const nlohmann::json& jwk) {
  if (text(jwk, "kty") != "RSA")
    throw std::runtime_error("JWK is not an RSA key");
  const auto n = big_number(jwk, "n");
  const auto e = big_number(jwk, "e");
  std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
  if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
    throw std::runtime_error("cannot build the RSA key");
  // n and e, owned above, stay alive until the parameters are built and the key is made from them.
  std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
    throw std::runtime_error("cannot build the RSA key");
  auto impl = std::make_unique<Impl>();
  // Ownership moves into impl before the size check, so a key that is too short is freed when the
  // throw unwinds impl.
  impl->key.reset(raw);
  // Keys under 2048 bits are refused; JwksCache catches the error and leaves that key id out of
  // its map.
  if (EVP_PKEY_get_bits(raw) < 2048)
    throw std::runtime_error("RSA key shorter than 2048 bits");
  return std::make_shared<const RsaPublicKey>(std::move(impl));
}

bool RsaPublicKey::verify_sha256(std::string_view message, std::string_view signature) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
  // With an RSA key and default padding, EVP_DigestVerifyInit checks PKCS#1 v1.5 signatures, the
  // RS256 scheme. A failure to set up returns false, the same answer as a bad signature.
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, impl_->key.get()) != 1)
    return false;
  return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

JwksCache::JwksCache(std::string url, Fetch fetch, Clock clock)
    : url_(std::move(url)), fetch_(std::move(fetch)), clock_(std::move(clock)) {
  // An injected clock lets callers move time; without one, the real steady clock is used.
  if (!clock_)
    clock_ = [] { return std::chrono::steady_clock::now(); };
}

std::shared_ptr<const RsaPublicKey> JwksCache::key(const std::string& kid) {
  using namespace std::chrono_literals;
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  // A cache that was never fetched, or was fetched over an hour ago, is stale and refetches even
  // for a known id. Example, with a fetch at 0: at 30 s an unknown id answers null without
  // fetching, at 5 min it refetches, and at 61 min even a known id refetches.
  const bool stale = !fetched_at_ || now - *fetched_at_ > 1h;
  auto found = keys_.find(kid);
  if (!stale && found != keys_.end())
    return found->second;
  if (!stale && now - *fetched_at_ < 1min)
    return nullptr;  // fetched a moment ago and the key was not there
  // The lock is held across the fetch, so concurrent callers wait for it instead of fetching
  // again. A fetch that throws, or a document that is refused, leaves keys_ and fetched_at_ as
  // they were, so the next call tries again.
  const auto doc = nlohmann::json::parse(fetch_(url_), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("keys") || !doc["keys"].is_array())
    throw std::runtime_error("the provider's key set is not a JWKS document");
  // The new set is built separately and swapped in whole, so keys the provider no longer publishes
  // disappear.
  std::map<std::string, std::shared_ptr<const RsaPublicKey>> keys;
  for (const auto& jwk : doc["keys"]) {
    const auto id = text(jwk, "kid");
    // Only entries with a key id, kty "RSA" and either no "use" or "use" of "sig" are taken.
    if (!id || text(jwk, "kty") != "RSA" || (jwk.contains("use") && text(jwk, "use") != "sig"))
      continue;
    try {
      keys[*id] = RsaPublicKey::from_jwk(jwk);
    } catch (const std::runtime_error&) {
      // A key we cannot use is a key tokens cannot be checked with; the others still count.
    }
  }
  keys_ = std::move(keys);
  // Recorded only after a parsed document. A document whose keys are all unusable still counts as
  // a fetch and leaves the cache empty for that hour.
  fetched_at_ = now;
  found = keys_.find(kid);
  return found == keys_.end() ? nullptr : found->second;
}

nlohmann::json verify_id_token(std::string_view token, JwksCache& keys,
                               const IdTokenExpectations& expect) {
  const auto first = token.find('.');
  // second stays npos when the first dot is missing, so one test covers both cases; a third dot is
  // also refused, leaving exactly three parts.
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
    throw IdTokenError("ID token is not a signed JWT");
  const auto header = json_part(token.substr(0, first), "header");
  if (text(header, "alg") != "RS256")
    throw IdTokenError("ID token is not signed with RS256");
  // A header without kid looks up the empty key id.
  const auto kid = text(header, "kid").value_or("");
  const auto signature = base64url_decode(token.substr(second + 1));
  if (!signature)
    throw IdTokenError("ID token signature is not base64url");
  const auto key = keys.key(kid);
  if (!key)
    throw IdTokenError("ID token signed with a key the provider does not publish");
  // The signed input is the header and payload text exactly as received, up to the second dot; the
  // claims are not parsed until the signature holds.
  if (!key->verify_sha256(token.substr(0, second), *signature))
    throw IdTokenError("ID token signature does not verify");

  auto claims = json_part(token.substr(first + 1, second - first - 1), "payload");
  const auto iss = text(claims, "iss");
  // The issuer must equal one of the expected issuers exactly.
  if (!iss || std::find(expect.issuers.begin(), expect.issuers.end(), *iss) == expect.issuers.end())
    throw IdTokenError("ID token from another issuer");
  bool ours = false;
  // A string audience must equal our client id, and an array must contain it and also carry azp
  // equal to it. Any other type, or a missing aud, leaves ours false.
  if (claims.contains("aud") && claims["aud"].is_string()) {
    ours = claims["aud"] == expect.audience;
  } else if (claims.contains("aud") && claims["aud"].is_array()) {
    // Several audiences: we must be one, and the party it was issued to.
    ours = std::find(claims["aud"].begin(), claims["aud"].end(), expect.audience) !=
               claims["aud"].end() &&
           text(claims, "azp") == expect.audience;
  }
  if (!ours)
    throw IdTokenError("ID token issued to another client");
  if (!claims.contains("exp") || !claims["exp"].is_number())
    throw IdTokenError("ID token without expiry");
  // Expiry with leeway: exp 1000 with leeway 60 is accepted at now 1059 and refused from 1060 on.
  // Comparing as doubles lets fractional seconds through.
  if (claims["exp"].get<double>() + static_cast<double>(expect.leeway_seconds) <=
      static_cast<double>(expect.now))
    throw IdTokenError("ID token has expired");
  // iat is optional; when present it may lie at most the leeway ahead of now. With iat 1100 and
  // leeway 60, now 1039 is refused and 1040 accepted.
  if (claims.contains("iat") && claims["iat"].is_number() &&
      claims["iat"].get<double>() - static_cast<double>(expect.leeway_seconds) >
          static_cast<double>(expect.now))
    throw IdTokenError("ID token issued in the future");
  // An empty expected nonce skips this check; otherwise a missing nonce claim fails as a mismatch.
  if (!expect.nonce.empty() && text(claims, "nonce") != expect.nonce)
    throw IdTokenError("ID token of another sign-in (nonce)");
  return claims;
}

}  // namespace tulpor::auth
