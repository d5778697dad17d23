#pragma once
// The clinic's journal PIN: 4 to 8 digits that editing, deleting and restoring payments need.
// Only its argon2id hash is kept (journal_pins). Wrong PINs lock it exactly as an operator's PIN
// is locked (api/shift_operators/pin.h: five in a row, 15 minutes, doubling, at most a day).
// A clinic that never set one has the server's initial PIN (server_settings
// 'journal_initial_pin', "0000" when unset); its row is made at the first check or change.
//
// The argon2id check runs outside the writer; the outcome is recorded and committed in a short
// write of its own, before the guarded operation starts, so a refused attempt is counted and a
// refused operation changes nothing else:
//
//   require_journal_pin(db, clinic, body_pin);  // throws 403/423/422 when refused
//   db.write(... the guarded change ...);

#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
class Database;
}  // namespace tulpor::db

namespace tulpor::api {
class BodyFields;
}

namespace tulpor::api::journal {

// The initial PIN of clinics that have not set one.
std::string initial_journal_pin(tulpor::db::Connection& c);

// True when the clinic has changed its PIN from the initial one.
bool journal_pin_changed(tulpor::db::Connection& c, const std::string& clinic_id);

// The `pin` field of a body: 4 to 8 digits, else 422 naming `pin` (read before done()).
std::optional<std::string> pin_field(BodyFields& body, const char* key = "pin");

// Checks `pin` and records the outcome (committed whatever it is); throws the refusal of
// shift_operators::pin_refusal for a wrong or locked PIN.
void require_journal_pin(tulpor::db::Database& db, const std::string& clinic_id,
                         const std::string& pin);

// Sets a new PIN (hashed here, outside the writer) and clears the count and the lock.
void set_journal_pin(tulpor::db::Database& db, const std::string& clinic_id,
                     const std::string& new_pin);

}  // namespace tulpor::api::journal
