#pragma once
// Owner-only files in the data folder: the token-signing secret and the demo accounts list.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::db {
class Database;
}

namespace tulpor::auth {

inline constexpr const char* kSigningKeyFile = "jwt-secret";

// Writes `content` to a new file with mode 0600 (through a temporary file and a rename, so a
// reader never sees half of it). Throws std::runtime_error.
void write_private_file(const std::filesystem::path& file, std::string_view content);

// The signing secret of <data-dir>/jwt-secret: created (32 random bytes, hex) on first start,
// read afterwards; its mode is put back to 0600 if someone widened it. Instances that start
// together on one data folder all get the secret the first of them made.
std::string load_or_create_signing_key(const std::filesystem::path& data_dir);

// <data-dir>/jwt-secret when there is one (nothing is created).
std::optional<std::string> read_signing_key_file(const std::filesystem::path& data_dir);

// A new secret: 32 random bytes as hex.
std::string new_signing_key();

inline constexpr const char* kSigningKeySecretName = "token_signing_key";

// The signing secret of a store that instances on several machines share (PostgreSQL): the one
// kept in the store's server_secrets, else `candidate`, stored there now. The first instance to
// start decides; every other one reads what it stored.
std::string store_signing_key(tulpor::db::Database& db, const std::string& candidate);

}  // namespace tulpor::auth
