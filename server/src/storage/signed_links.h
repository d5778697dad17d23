#pragma once
// Signed links: a token that opens one object for a while without a session. The token is
// "<expiry>.<mac>": the expiry in Unix seconds and an HMAC-SHA256 (base64url) over the expiry,
// the bucket, the name and the object's id under the server's link key. It cannot be made without
// the key, names one object only (a file uploaded later at the same name has another id), and is
// refused from its expiry on.

#include <cstdint>
#include <string>
#include <string_view>

namespace tulpor::storage {

// The longest a link may live (a week) and the default when a request names none.
inline constexpr std::int64_t kMaxLinkSeconds = 7 * 24 * 3600;

std::string sign_link(std::string_view key, std::string_view bucket, std::string_view name,
                      std::string_view object_id, std::int64_t expires_at);

enum class LinkCheck { Valid, Malformed, Forged, Expired };

// Checks the token's form and MAC first, its expiry last (a forged token is never told apart
// by its age).
LinkCheck check_link(std::string_view key, std::string_view token, std::string_view bucket,
                     std::string_view name, std::string_view object_id, std::int64_t now);

}  // namespace tulpor::storage
