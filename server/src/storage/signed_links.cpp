/*
 * Makes and checks signed-link tokens. sign_link writes the expiry in decimal and appends a MAC
 * over it and the object's bucket, name and id. check_link recomputes that MAC from the token's
 * own expiry text and compares it in constant time, so a token passes only under the same key for
 * the same four values.
 */
#include "storage/signed_links.h"

#include <charconv>

#include "auth/crypto.h"

namespace tulpor::storage {

namespace {

std::string mac_of(std::string_view key, std::string_view expiry, std::string_view bucket,
                   std::string_view name, std::string_view object_id) {
  // The fixed label and newline separators tie the MAC to this use of the key.
  std::string message = "storage-link\n";
  message.append(expiry).append("\n").append(bucket).append("\n").append(name);
  message.append("\n").append(object_id);
  return tulpor::auth::base64url_encode(tulpor::auth::hmac_sha256(key, message));
}

}  // namespace

std::string sign_link(std::string_view key, std::string_view bucket, std::string_view name,
                      std::string_view object_id, std::int64_t expires_at) {
  const std::string expiry = std::to_string(expires_at);
  return expiry + "." + mac_of(key, expiry, bucket, name, object_id);
}

LinkCheck check_link(std::string_view key, std::string_view token, std::string_view bucket,
                     std::string_view name, std::string_view object_id, std::int64_t now) {
  const auto dot = token.find('.');
  // An int64 holds at most 19 digits, and 200 bytes bounds the whole token before any hashing.
  if (dot == std::string_view::npos || dot == 0 || dot > 19 || token.size() > 200)
    return LinkCheck::Malformed;
  const std::string_view expiry = token.substr(0, dot);
  std::int64_t expires_at = 0;
  const auto [end, ec] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), expires_at);
  // The expiry must parse in full as a positive integer, so "-5" or "12x" is Malformed.
  if (ec != std::errc() || end != expiry.data() + expiry.size() || expires_at <= 0)
    return LinkCheck::Malformed;
  const std::string expected = mac_of(key, expiry, bucket, name, object_id);
  if (!tulpor::auth::equal_constant_time(expected, token.substr(dot + 1)))
    return LinkCheck::Forged;
  // Example: a token signed with expires_at 1000 is Valid at now 999 and Expired at now 1000.
  return now < expires_at ? LinkCheck::Valid : LinkCheck::Expired;
}

}  // namespace tulpor::storage
