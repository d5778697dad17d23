/*
 * Signs and verifies the HS256 access tokens. sign_access_token builds a fixed claim set around
 * AccessClaims and MACs the header and payload with the key. verify_access_token takes the same
 * token apart in order: form, algorithm, signature, required claims and expiry, reporting the
 * first problem found. The header text is fixed, so every token signed here shares one encoded
 * header.
 */
#include "auth/jwt.h"

#include <nlohmann/json.hpp>

#include "auth/crypto.h"

namespace tulpor::auth {

namespace {

const std::string& encoded_header() {
  // Encoded once, on first use; every signature covers these exact bytes, so changing the literal
  // changes every token issued.
  static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
  return header;
}

std::optional<nlohmann::json> decode_part(std::string_view part) {
  auto bytes = base64url_decode(part);
  if (!bytes)
    return std::nullopt;
  auto value = nlohmann::json::parse(*bytes, nullptr, false);
  if (value.is_discarded() || !value.is_object())
    return std::nullopt;
  return value;
}

bool is_text(const nlohmann::json& o, const char* key) {
  // Empty strings count as absent, so a token with an empty sub or session_id is malformed.
  return o.contains(key) && o[key].is_string() && !o[key].get_ref<const std::string&>().empty();
}

}  // namespace

std::string sign_access_token(const AccessClaims& c, std::string_view key) {
  nlohmann::json app = {{"provider", "email"}, {"providers", {"email"}}};
  if (c.clinic_id)
    app["clinic_id"] = *c.clinic_id;
  if (c.role)
    app["role"] = *c.role;
  // nlohmann::json objects keep their keys sorted, so the dumped payload has a fixed key order
  // whatever the order written here.
  const nlohmann::json payload = {
      {"aud", kAudience},
      {"exp", c.expires_at},
      {"iat", c.issued_at},
      {"sub", c.user_id},
      {"email", c.email},
      {"phone", ""},
      {"app_metadata", app},
      {"user_metadata", nlohmann::json::object()},
      {"role", "authenticated"},
      {"aal", "aal1"},
      {"amr", {{{"method", "password"}, {"timestamp", c.issued_at}}}},
      {"session_id", c.session_id},
      {"is_anonymous", false},
  };
  std::string signing_input = encoded_header() + "." + base64url_encode(payload.dump());
  // The raw 32-byte MAC, base64url-encoded, is the third part.
  const std::string signature = base64url_encode(hmac_sha256(key, signing_input));
  return signing_input + "." + signature;
}

VerifiedToken verify_access_token(std::string_view token, std::string_view key, std::int64_t now) {
  VerifiedToken out;
  // Every early return before the signature check reports Malformed; the value is replaced only
  // where a later step decides otherwise.
  out.problem = TokenProblem::Malformed;
  const auto dot1 = token.find('.');
  if (dot1 == std::string_view::npos)
    return out;
  const auto dot2 = token.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
    return out;
  const auto header = decode_part(token.substr(0, dot1));
  // A missing alg, or any value other than the string "HS256", is refused here, before any MAC is
  // computed.
  if (!header || !header->contains("alg") || (*header)["alg"] != "HS256")
    return out;
  const auto signature = base64url_decode(token.substr(dot2 + 1));
  if (!signature)
    return out;
  // The MAC covers the header and payload text as received; the payload is decoded only after the
  // MAC matches.
  if (!equal_constant_time(*signature, hmac_sha256(key, token.substr(0, dot2)))) {
    out.problem = TokenProblem::BadSignature;
    return out;
  }
  const auto payload = decode_part(token.substr(dot1 + 1, dot2 - dot1 - 1));
  // sub and session_id must be non-empty strings, exp an integer and aud exactly kAudience; a
  // fractional exp counts as malformed.
  if (!payload || !is_text(*payload, "sub") || !is_text(*payload, "session_id") ||
      !payload->contains("exp") || !(*payload)["exp"].is_number_integer() ||
      !payload->contains("aud") || (*payload)["aud"] != kAudience)
    return out;
  AccessClaims c;
  c.user_id = (*payload)["sub"];
  c.session_id = (*payload)["session_id"];
  // email is optional and defaults to empty; iat stays 0 when it is absent or not an integer.
  c.email = payload->value("email", "");
  c.expires_at = (*payload)["exp"];
  if (payload->contains("iat") && (*payload)["iat"].is_number_integer())
    c.issued_at = (*payload)["iat"];
  if (payload->contains("app_metadata") && (*payload)["app_metadata"].is_object()) {
    const auto& app = (*payload)["app_metadata"];
    if (is_text(app, "clinic_id"))
      c.clinic_id = app["clinic_id"];
    if (is_text(app, "role"))
      c.role = app["role"];
  }
  // A token is expired from exp on: exp 100 is refused at now 100. An expired token returns
  // without claims, like every other failure.
  if (now >= c.expires_at) {
    out.problem = TokenProblem::Expired;
    return out;
  }
  out.problem = TokenProblem::None;
  out.claims = std::move(c);
  return out;
}

}  // namespace tulpor::auth
