#pragma once
// Owner-only files in the data folder: the token-signing secret and the demo accounts list.

#include <filesystem>
#include <string>
#include <string_view>

namespace tulpor::auth {

inline constexpr const char* kSigningKeyFile = "jwt-secret";

// Writes `content` to a new file with mode 0600 (through a temporary file and a rename, so a
// reader never sees half of it). Throws std::runtime_error.
void write_private_file(const std::filesystem::path& file, std::string_view content);

// The signing secret of <data-dir>/jwt-secret: created (32 random bytes, hex) on first start,
// read afterwards; its mode is put back to 0600 if someone widened it.
std::string load_or_create_signing_key(const std::filesystem::path& data_dir);

}  // namespace tulpor::auth
