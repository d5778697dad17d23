#pragma once
// PIN passes (docs/ledger.md): proof, for one signed-in session, that the PIN of the operator
// who opened the active shift was given within the last minute. A money-out operation consumes
// one pass inside its own transaction; one pass serves one operation.

#include <string>

#include "http/error.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::shifts {

inline constexpr int kPinPassSeconds = 60;
inline constexpr const char* kPinPassRequired = "Avval navbatchi PIN kodini tasdiqlang";

// Records a pass of `session_id` for `shift_id`, valid kPinPassSeconds from now.
void grant_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                    const std::string& session_id, const std::string& shift_id);

// Marks the oldest unexpired, unused pass of the session for the shift as used by `used_for`;
// false when there is none.
bool consume_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& session_id, const std::string& shift_id,
                      const std::string& used_for);

// 403 PIN_REQUIRED with kPinPassRequired.
tulpor::http::ApiError pin_pass_required();

}  // namespace tulpor::api::shifts
