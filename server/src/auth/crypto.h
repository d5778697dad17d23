#pragma once
// The cryptography of sign-in, all from libsodium: random values, SHA-256, HMAC-SHA256, argon2id
// password hashes, and the base64url text form that tokens use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::auth {

// Initialises libsodium once; every function below calls it, so callers need not.
void init_crypto();

std::string random_bytes(std::size_t count);
// `bytes` random bytes as unpadded base64url text.
std::string random_token(std::size_t bytes = 32);
// A random version-4 UUID in its canonical lower-case text form.
std::string new_uuid();
// A password a person can type: `length` characters from letters and digits without look-alikes.
std::string random_password(std::size_t length = 16);

std::string base64url_encode(std::string_view bytes);
// nullopt for text that is not unpadded base64url.
std::optional<std::string> base64url_decode(std::string_view text);

std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view message);
// Compares two byte strings in time that depends only on their length.
bool equal_constant_time(std::string_view a, std::string_view b);

// argon2id (libsodium's interactive limits), as libsodium's self-describing string.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);
// Spends the time of one verification, so an unknown e-mail answers as slowly as a wrong password.
void verify_password_dummy(std::string_view password);

}  // namespace tulpor::auth
