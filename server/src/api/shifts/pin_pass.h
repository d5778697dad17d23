#pragma once
// PIN passes (docs/ledger.md): proof, for one signed-in session, that the PIN of the operator
// who opened the active shift was given within the last minute. A money-out operation consumes
// one pass inside its own transaction; one pass serves one operation.

#include <chrono>
#include <string>

#include "http/error.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::shifts {

inline constexpr int kPinPassSeconds = 60;
inline constexpr const char* kPinPassRequired = "Avval navbatchi PIN kodini tasdiqlang";

using PinPassClock = std::chrono::system_clock;

// Records a pass of `session_id` for `shift_id`, granted at `now` and valid until
// now + kPinPassSeconds (exclusive).
void grant_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                    const std::string& session_id, const std::string& shift_id,
                    PinPassClock::time_point now = PinPassClock::now());

// Marks the oldest pass of the session for the shift that is unused and unexpired at `now` as
// used by `used_for`; false when there is none.
bool consume_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& session_id, const std::string& shift_id,
                      const std::string& used_for,
                      PinPassClock::time_point now = PinPassClock::now());

// 403 PIN_REQUIRED with kPinPassRequired.
tulpor::http::ApiError pin_pass_required();

}  // namespace tulpor::api::shifts
