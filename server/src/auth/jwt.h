#pragma once
// Access tokens: compact JWS with HS256 over the claims below. Only HS256 is accepted on the way
// in; any other "alg" (including "none") is refused before the signature is looked at.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::auth {

inline constexpr std::string_view kAudience = "authenticated";

struct AccessClaims {
  std::string user_id;  // "sub"
  std::string email;
  std::string session_id;
  std::optional<std::string> clinic_id;  // app_metadata.clinic_id; absent before the wizard
  std::optional<std::string> role;       // app_metadata.role
  std::int64_t issued_at = 0;            // "iat", Unix seconds
  std::int64_t expires_at = 0;           // "exp"
};

std::string sign_access_token(const AccessClaims& claims, std::string_view key);

enum class TokenProblem { None, Malformed, BadSignature, Expired };

struct VerifiedToken {
  std::optional<AccessClaims> claims;
  TokenProblem problem = TokenProblem::None;
};

// Checks form, algorithm, signature, audience and expiry (a token is expired from `exp` on).
VerifiedToken verify_access_token(std::string_view token, std::string_view key, std::int64_t now);

}  // namespace tulpor::auth
