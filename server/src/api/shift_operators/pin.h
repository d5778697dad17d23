#pragma once
// Shift operators prove who they are at a desk with a PIN. Only its argon2id hash is stored.
// Lockout: five wrong PINs in a row lock the PIN for 15 minutes; while locked every attempt is
// refused without checking; a right PIN resets the count.
//
//   tulpor::db::Transaction tx(c);
//   const auto check = check_operator_pin(c, clinic, operator_id, pin);
//   tx.commit();  // whatever the verdict, so a wrong attempt is counted
//   if (check.verdict != PinVerdict::ok) throw pin_refusal(check);

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/error.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::shift_operators {

inline constexpr int kMaxPinAttempts = 5;
inline constexpr int kPinLockMinutes = 15;

enum class PinVerdict { ok, wrong, locked, unknown_operator };

struct PinCheck {
  PinVerdict verdict;
  std::string locked_until;  // ISO UTC moment when locked (also on the wrong PIN that locked it)
  int attempts_left = 0;     // wrong PINs left before the lock
  std::string locked_until_local = {};  // "HH:MM" of locked_until in the clinic's time zone
};

// Checks `pin` against the operator's argon2id hash inside the caller's open write transaction and
// records the outcome: a wrong PIN raises failed_pin_attempts; the 5th wrong one in a row sets
// pin_locked_until = now + 15 minutes; a right PIN resets the count. While locked every attempt is
// refused as `locked` without checking. Archived/inactive operators are unknown_operator.
// The caller COMMITS the transaction whatever the verdict (so a wrong attempt is counted) and
// only then reports the refusal.
PinCheck check_operator_pin(tulpor::db::Connection& c, const std::string& clinic_id,
                            const std::string& operator_id, const std::string& pin);

// The error to answer for a refused check: wrong → 403 PIN_INVALID "PIN noto‘g‘ri" (details
// attempts_left), locked → 423 PIN_LOCKED "PIN bloklangan, <HH:MM> gacha kuting" (details
// locked_until), unknown → 404 OPERATOR_NOT_FOUND "Navbatchi topilmadi". Never called with ok.
tulpor::http::ApiError pin_refusal(const PinCheck& check);

// { id, full_name, role } of an operator of the clinic (archived included, for history), or
// nullopt.
std::optional<nlohmann::json> operator_brief(tulpor::db::Connection& c,
                                             const std::string& clinic_id,
                                             const std::string& operator_id);

// True for 4 to 8 ASCII digits, the only form a PIN takes.
bool valid_pin_format(std::string_view pin);

// Sets a new PIN hash and clears the failed count and the lock; false when the clinic has no such
// unarchived operator. Runs inside the caller's transaction.
bool set_operator_pin(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& operator_id, const std::string& pin_hash);

}  // namespace tulpor::api::shift_operators
