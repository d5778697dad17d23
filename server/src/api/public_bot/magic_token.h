#pragma once
// Patient magic links. The messaging bot (a later feature) creates them; tests use this too.

#include <cstdint>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::public_bot {

inline constexpr std::int64_t kMagicTokenSeconds = 5 * 60;

// Stores a new single-use token (its SHA-256 only) and returns the token itself.
std::string create_magic_token(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::string& patient_id, std::int64_t expires_at);

}  // namespace tulpor::api::public_bot
