#pragma once
// The demo clinic's desk staff: two shift operators with PINs generated at that moment, a day
// schedule with both assigned and a night schedule; the PINs are added to the owner-only demo
// accounts file as { "operator": <full name>, "pin": <digits> } entries.

#include <filesystem>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::demo {

// Runs inside the demo clinic's transaction; throws on any failure (so nothing of the clinic
// stays). `accounts_file` must already hold the JSON list of the demo accounts.
void seed_demo_shift_operators(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::filesystem::path& accounts_file);

}  // namespace tulpor::demo
