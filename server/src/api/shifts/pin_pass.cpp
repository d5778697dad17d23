/*
 * Stores and spends rows of shift_pin_passes. grant_pin_pass inserts a row with a fresh id and a
 * window of kPinPassSeconds from now, consume_pin_pass marks one row used, and pin_pass_required
 * builds the 403 for when none is found.
 */
#include "api/shifts/pin_pass.h"

#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"

namespace tulpor::api::shifts {

void grant_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                    const std::string& session_id, const std::string& shift_id,
                    PinPassClock::time_point now) {
  auto s = c.prepare(
      "INSERT INTO shift_pin_passes (id, clinic_id, session_id, shift_id, created_at, "
      "expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  s.bind(1, tulpor::auth::new_uuid()).bind(2, clinic_id).bind(3, session_id).bind(4, shift_id);
  // Times are stored as ISO UTC text with milliseconds and compared as text.
  s.bind(5, tulpor::auth::iso_time(now));
  s.bind(6, tulpor::auth::iso_time(now + std::chrono::seconds(kPinPassSeconds)));
  s.step();
}

bool consume_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& session_id, const std::string& shift_id,
                      const std::string& used_for, PinPassClock::time_point now) {
  const std::string at = tulpor::auth::iso_time(now);
  // The subquery picks at most one row, the oldest live pass, so one call spends one pass even
  // when several are valid, and changes() then tells whether one was found. A pass whose
  // expires_at equals now is already expired.
  auto s = c.prepare(
      "UPDATE shift_pin_passes SET used_at = ?4, used_for = ?5 WHERE id = ("
      "SELECT id FROM shift_pin_passes WHERE clinic_id = ?1 AND session_id = ?2 AND "
      "shift_id = ?3 AND used_at IS NULL AND expires_at > ?4 ORDER BY created_at LIMIT 1)");
  s.bind(1, clinic_id).bind(2, session_id).bind(3, shift_id).bind(4, at).bind(5, used_for);
  s.step();
  return c.changes() == 1;
}

tulpor::http::ApiError pin_pass_required() {
  return tulpor::http::ApiError(403, "PIN_REQUIRED", kPinPassRequired);
}

}  // namespace tulpor::api::shifts
