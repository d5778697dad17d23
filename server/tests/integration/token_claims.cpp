/*
 * Splits a JWT at its first two dots and base64url-decodes the middle part into JSON; claims_of
 * reads that payload back into AccessClaims so a test can sign a changed copy. Neither function
 * checks the token's signature.
 */
#include "token_claims.h"

#include <stdexcept>

#include "auth/crypto.h"

namespace tulpor::testing {

nlohmann::json payload_of(const std::string& jwt) {
  const auto first = jwt.find('.');
  // When there is no first dot, npos carries through, so one check refuses a token with no dots or
  // with only one.
  const auto second = first == std::string::npos ? first : jwt.find('.', first + 1);
  if (second == std::string::npos)
    throw std::runtime_error("not a JWT");
  const auto middle = tulpor::auth::base64url_decode(jwt.substr(first + 1, second - first - 1));
  if (!middle)
    throw std::runtime_error("a JWT payload that is not base64url");
  return nlohmann::json::parse(*middle);
}

tulpor::auth::AccessClaims claims_of(const std::string& jwt) {
  const nlohmann::json p = payload_of(jwt);
  tulpor::auth::AccessClaims c;
  c.user_id = p.at("sub");
  c.email = p.at("email");
  c.session_id = p.at("session_id");
  const nlohmann::json meta = p.value("app_metadata", nlohmann::json::object());
  if (meta.contains("clinic_id") && meta["clinic_id"].is_string())
    c.clinic_id = meta["clinic_id"].get<std::string>();
  if (meta.contains("role") && meta["role"].is_string())
    c.role = meta["role"].get<std::string>();
  c.issued_at = p.at("iat");
  c.expires_at = p.at("exp");
  return c;
}

}  // namespace tulpor::testing
