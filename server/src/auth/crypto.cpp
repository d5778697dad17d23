/*
 * Wraps libsodium for sign-in: random bytes and the values made from them, base64url text, SHA-256
 * and HMAC-SHA256, constant-time comparison and argon2id password strings. Each public function
 * calls init_crypto first, so any of them can be the first call into the library. The once-flag
 * keeps the initialisation to a single successful run across threads.
 */
#include "auth/crypto.h"

#include <sodium.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace tulpor::auth {

namespace {

const unsigned char* bytes_of(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

void init_crypto() {
  static std::once_flag once;
  // std::call_once runs the lambda again on a later call if it threw, so a failed sodium_init is
  // retried rather than remembered.
  std::call_once(once, [] {
    if (sodium_init() < 0)
      throw std::runtime_error("libsodium could not be initialised");
  });
}

std::string random_bytes(std::size_t count) {
  init_crypto();
  std::string out(count, '\0');
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string random_token(std::size_t bytes) {
  return base64url_encode(random_bytes(bytes));
}

std::string new_uuid() {
  std::string b = random_bytes(16);
  // Sets the high nibble of byte 6 to 4, the version, and the top two bits of byte 8 to 10, the
  // variant; all other bits stay random.
  b[6] = static_cast<char>((static_cast<unsigned char>(b[6]) & 0x0f) | 0x40);
  b[8] = static_cast<char>((static_cast<unsigned char>(b[8]) & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 grouping: 32 hex digits plus
    // four hyphens, the 36 characters reserved above.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    const auto v = static_cast<unsigned char>(b[i]);
    out += kHex[v >> 4];
    out += kHex[v & 0x0f];
  }
  return out;
}

std::string random_password(std::size_t length) {
  init_crypto();
  static constexpr std::string_view kAlphabet =
      "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i)
    out += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
  return out;
}

std::string base64url_encode(std::string_view bytes) {
  init_crypto();
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The length libsodium reports counts a terminating NUL: for 32 bytes it is 44, while the text
  // itself is 43 characters.
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes_of(bytes), bytes.size(), variant);
  // Cuts the string back at that NUL, so the result holds only the base64url characters.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
  init_crypto();
  std::string out(text.size(), '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // No ignore set is passed, so any character outside the alphabet stops decoding. Requiring `end`
  // to reach the last character turns such trailing text into a refusal instead of a shortened
  // result. A buffer of text.size() bytes is always enough, since decoding shrinks the data.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::string sha256_hex(std::string_view data) {
  init_crypto();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), bytes_of(data), data.size());
  // Room for two hex digits per digest byte plus the NUL that sodium_bin2hex writes; pop_back
  // removes that NUL and leaves 64 characters.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

std::string hmac_sha256(std::string_view key, std::string_view message) {
  init_crypto();
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, bytes_of(key), key.size());
  crypto_auth_hmacsha256_update(&state, bytes_of(message), message.size());
  // The MAC is the 32 raw bytes, not hex; token and state signing base64url-encode it where text
  // is needed.
  std::string mac(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(mac.data()));
  // Wipes the key-derived state before it leaves the stack.
  sodium_memzero(&state, sizeof state);
  return mac;
}

bool equal_constant_time(std::string_view a, std::string_view b) {
  init_crypto();
  // A length mismatch returns at once; only strings of equal length reach the timing-independent
  // byte comparison.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hash_password(std::string_view password) {
  init_crypto();
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  // crypto_pwhash_str NUL-terminates its output inside the fixed buffer, so this copy stops at the
  // end of the hash string.
  return std::string(out.data());
}

bool verify_password(std::string_view hash, std::string_view password) {
  init_crypto();
  const std::string h(hash);  // libsodium wants a NUL-terminated string
  return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

void verify_password_dummy(std::string_view password) {
  // Built on the first call only, from a random password no caller knows; a function-local static
  // is initialised once even with concurrent callers. Each later call then pays for one argon2id
  // verification, and its result is discarded.
  static const std::string dummy = hash_password(random_token(16));
  (void)verify_password(dummy, password);
}

}  // namespace tulpor::auth
