#include "api/shift_operators/pin.h"

#include <chrono>

#include "api/clinic/clinic_day.h"
#include "auth/crypto.h"
#include "db/sqlite.h"

namespace tulpor::api::shift_operators {

bool valid_pin_format(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8)
    return false;
  for (const char ch : pin)
    if (ch < '0' || ch > '9')
      return false;
  return true;
}

PinCheck check_operator_pin(tulpor::db::Connection& c, const std::string& clinic_id,
                            const std::string& operator_id, const std::string& pin) {
  auto row = c.prepare(
      "SELECT pin_hash, failed_pin_attempts, pin_locked_until FROM shift_operators "
      "WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL AND is_active = 1");
  row.bind(1, clinic_id).bind(2, operator_id);
  if (!row.step())
    return {PinVerdict::unknown_operator, {}, 0};
  const std::string hash = row.column_text(0);
  int failed = static_cast<int>(row.column_int(1));
  const std::string locked_until = row.column_is_null(2) ? "" : row.column_text(2);

  const auto now = std::chrono::system_clock::now();
  const std::string now_text = iso_utc(now);
  // The lock's end is shown in the clinic's time; a zone the server cannot place shows UTC rather
  // than failing the check (which would lose the count of a wrong attempt).
  std::string zone = clinic_time_zone(c, clinic_id);
  if (!fixed_zone_offset(zone))
    zone = "UTC";
  if (!locked_until.empty()) {
    if (locked_until > now_text)
      return {PinVerdict::locked, locked_until, 0, local_hhmm(zone, locked_until)};
    failed = 0;  // a lock that has run out starts a fresh count
  }

  if (tulpor::auth::verify_password(hash, pin)) {
    auto reset = c.prepare(
        "UPDATE shift_operators SET failed_pin_attempts = 0, pin_locked_until = NULL "
        "WHERE clinic_id = ?1 AND id = ?2");
    reset.bind(1, clinic_id).bind(2, operator_id);
    reset.step();
    return {PinVerdict::ok, {}, kMaxPinAttempts};
  }

  ++failed;
  PinCheck out{PinVerdict::wrong, {}, kMaxPinAttempts - failed};
  auto count = c.prepare(
      "UPDATE shift_operators SET failed_pin_attempts = ?3, pin_locked_until = ?4 "
      "WHERE clinic_id = ?1 AND id = ?2");
  count.bind(1, clinic_id).bind(2, operator_id);
  if (failed >= kMaxPinAttempts) {
    // Locked: the count starts again once the lock runs out.
    out.attempts_left = 0;
    out.locked_until = iso_utc(now + std::chrono::minutes(kPinLockMinutes));
    out.locked_until_local = local_hhmm(zone, out.locked_until);
    count.bind(3, std::int64_t{0}).bind(4, out.locked_until);
  } else {
    count.bind(3, std::int64_t{failed}).bind_null(4);
  }
  count.step();
  return out;
}

tulpor::http::ApiError pin_refusal(const PinCheck& check) {
  using tulpor::http::ApiError;
  switch (check.verdict) {
    case PinVerdict::wrong: {
      nlohmann::json details = {{"attempts_left", check.attempts_left}};
      if (!check.locked_until.empty()) {
        details["locked_until"] = check.locked_until;
        return ApiError(
            403, "PIN_INVALID",
            "PIN noto‘g‘ri. PIN bloklandi, " + check.locked_until_local + " gacha kuting",
            std::move(details));
      }
      return ApiError(403, "PIN_INVALID",
                      "PIN noto‘g‘ri. Qolgan urinishlar: " + std::to_string(check.attempts_left),
                      std::move(details));
    }
    case PinVerdict::locked:
      return ApiError(423, "PIN_LOCKED",
                      "PIN bloklangan, " + check.locked_until_local + " gacha kuting",
                      nlohmann::json{{"locked_until", check.locked_until}});
    case PinVerdict::unknown_operator:
    case PinVerdict::ok:
      break;
  }
  return ApiError(404, "OPERATOR_NOT_FOUND", "Navbatchi topilmadi");
}

std::optional<nlohmann::json> operator_brief(tulpor::db::Connection& c,
                                             const std::string& clinic_id,
                                             const std::string& operator_id) {
  auto s =
      c.prepare("SELECT id, full_name, role FROM shift_operators WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, operator_id);
  if (!s.step())
    return std::nullopt;
  return nlohmann::json{
      {"id", s.column_text(0)}, {"full_name", s.column_text(1)}, {"role", s.column_text(2)}};
}

bool set_operator_pin(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& operator_id, const std::string& pin_hash) {
  auto s = c.prepare(
      "UPDATE shift_operators SET pin_hash = ?3, failed_pin_attempts = 0, pin_locked_until = NULL, "
      "updated_at = ?4 WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  s.bind(1, clinic_id).bind(2, operator_id).bind(3, pin_hash);
  s.bind(4, iso_utc(std::chrono::system_clock::now()));
  s.step();
  return sqlite3_changes(c.handle()) == 1;
}

}  // namespace tulpor::api::shift_operators
