#pragma once
// The writes that move a queue entry, each a conditional UPDATE that names the state it expects,
// so a move never applies to a row another desk has moved in the meantime. They run inside the
// caller's write transaction.

#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::queues {

// The status of the clinic's entry `id`; nullopt when the clinic has no such entry.
std::optional<std::string> status_of(tulpor::db::Connection& c, const std::string& clinic_id,
                                     const std::string& id);

// Moves the entry from `from` to `to`, stamping the moment of the new state (called_at,
// accepted_at, completed_at or left_at with the skip reason) and updated_at. false when the entry
// was not in `from`.
bool move_entry(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                const std::string& from, const std::string& to, const std::string& now,
                const std::optional<std::string>& skip_reason);

// Calls the first waiting entry of the clinic's day in serving order (of `doctor_id` when given)
// and returns its id; nullopt when nobody waits.
std::optional<std::string> call_first_waiting(tulpor::db::Connection& c,
                                              const std::string& clinic_id, const std::string& date,
                                              const std::optional<std::string>& doctor_id,
                                              const std::string& now);

}  // namespace tulpor::api::queues
