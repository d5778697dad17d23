#pragma once
// Reading the server's access tokens in tests: the payload as JSON, and the claims to sign a
// changed copy with `tulpor::auth::sign_access_token` (another role, an earlier expiry).

#include <nlohmann/json.hpp>
#include <string>

#include "auth/jwt.h"

namespace tulpor::testing {

// The decoded middle part of a JWT; throws on a malformed token.
nlohmann::json payload_of(const std::string& jwt);

// The claims the server put in `jwt` (clinic and role from app_metadata).
tulpor::auth::AccessClaims claims_of(const std::string& jwt);

}  // namespace tulpor::testing
