#pragma once
// The demo clinic's desk staff: two shift operators with PINs generated at that moment, a day
// schedule with both assigned and a night schedule; the PINs go into the owner-only demo accounts
// file as { "operator": <full name>, "pin": <digits> } entries.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tulpor::db {
class Connection;
}

namespace tulpor::demo {

struct DemoOperatorPin {
  std::string full_name;
  std::string pin;
  std::string pin_hash;
};

// The operators' new PINs and their hashes (slow: call outside the store's writer).
std::vector<DemoOperatorPin> make_demo_operator_pins();

// Their entries of the demo accounts file.
nlohmann::json demo_operator_entries(const std::vector<DemoOperatorPin>& pins);

// Inserts the operators with those PINs and the schedules, inside the demo clinic's transaction;
// throws on any failure (so nothing of the clinic stays). Touches nothing but the store, so it
// may run again when the transaction is retried.
void seed_demo_shift_operators(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::vector<DemoOperatorPin>& pins);

}  // namespace tulpor::demo
