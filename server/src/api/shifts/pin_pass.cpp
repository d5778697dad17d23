#include "api/shifts/pin_pass.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "auth/crypto.h"
#include "db/sqlite.h"
#include "ledger/ledger.h"

namespace tulpor::api::shifts {

namespace {

// ISO-8601 UTC with milliseconds, `seconds` from now (the same text form as iso_now, so passes
// compare as text).
std::string iso_in(int seconds) {
  const auto at = std::chrono::system_clock::now() + std::chrono::seconds(seconds);
  const auto secs = std::chrono::system_clock::to_time_t(at);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

void grant_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                    const std::string& session_id, const std::string& shift_id) {
  auto s = c.prepare(
      "INSERT INTO shift_pin_passes (id, clinic_id, session_id, shift_id, created_at, "
      "expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  s.bind(1, tulpor::auth::new_uuid()).bind(2, clinic_id).bind(3, session_id).bind(4, shift_id);
  s.bind(5, tulpor::ledger::now_iso()).bind(6, iso_in(kPinPassSeconds));
  s.step();
}

bool consume_pin_pass(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& session_id, const std::string& shift_id,
                      const std::string& used_for) {
  const std::string now = tulpor::ledger::now_iso();
  auto s = c.prepare(
      "UPDATE shift_pin_passes SET used_at = ?4, used_for = ?5 WHERE id = ("
      "SELECT id FROM shift_pin_passes WHERE clinic_id = ?1 AND session_id = ?2 AND "
      "shift_id = ?3 AND used_at IS NULL AND expires_at > ?4 ORDER BY created_at LIMIT 1)");
  s.bind(1, clinic_id).bind(2, session_id).bind(3, shift_id).bind(4, now).bind(5, used_for);
  s.step();
  return sqlite3_changes(c.handle()) == 1;
}

tulpor::http::ApiError pin_pass_required() {
  return tulpor::http::ApiError(403, "PIN_REQUIRED", kPinPassRequired);
}

}  // namespace tulpor::api::shifts
