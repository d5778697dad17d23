// libFuzzer target: access-token verification on arbitrary bytes. Tokens come from any client, so
// verification must neither crash nor accept anything it did not sign.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "auth/jwt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kKey = "fuzzing key, not a secret of any installation";
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const auto verified = tulpor::auth::verify_access_token(token, kKey, 1'800'000'000);
  // Random input cannot carry a valid HMAC under kKey; an accepted token is a verification bug.
  if (verified.claims)
    std::abort();
  return 0;
}
