#pragma once
// Shift operators prove who they are at a desk with a PIN. Only its argon2id hash is stored.
// Lockout: five wrong PINs in a row lock the PIN; the first lock lasts the base time (15 minutes),
// each further lock in a row twice the one before, at most a day; the administrators are told of
// every lock. While locked every attempt is refused without checking; a right PIN resets the
// count and the escalation. An administrator may lift a lock (unlock_operator_pin).
//
// Checking a PIN costs an argon2id verification (tens of milliseconds), so it is done outside the
// store's single writer: prove_operator_pin reads the hash and verifies it; the caller's short
// write transaction then records the outcome with record_pin_check, which re-reads the row so
// that concurrent attempts all count:
//
//   const auto proof = prove_operator_pin(db, clinic, operator_id, pin);
//   db.write([&](Connection& c) {
//     tulpor::db::Transaction tx(c);
//     const auto check = record_pin_check(c, clinic, proof);
//     tx.commit();  // whatever the verdict, so a wrong attempt is counted
//   });
//   if (check.verdict != PinVerdict::ok) throw pin_refusal(check);

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/error.h"

namespace tulpor::db {
class Connection;
class Database;
}  // namespace tulpor::db

namespace tulpor::api::shift_operators {

inline constexpr int kMaxPinAttempts = 5;
inline constexpr std::chrono::seconds kDefaultPinLock = std::chrono::minutes(15);
inline constexpr std::chrono::seconds kMaxPinLock = std::chrono::hours(24);

// The length of the `round`-th lock in a row (1 = the first): base, 2 x base, 4 x base, ...,
// never more than kMaxPinLock.
std::chrono::seconds pin_lock_duration(std::chrono::seconds base, int round);

// The first lock's length for this process (kDefaultPinLock unless set at start).
void set_pin_lock_base(std::chrono::seconds base);
std::chrono::seconds pin_lock_base();

enum class PinVerdict { ok, wrong, locked, unknown_operator };

struct PinCheck {
  PinVerdict verdict;
  std::string locked_until;  // ISO UTC moment when locked (also on the wrong PIN that locked it)
  int attempts_left = 0;     // wrong PINs left before the lock
  std::string locked_until_local = {};  // "HH:MM" of locked_until in the clinic's time zone
  std::int64_t lock_seconds = 0;        // the length of the lock this attempt set
};

// A PIN checked against an operator's stored hash, outside any write transaction.
struct PinProof {
  std::string operator_id;
  std::string pin;
  std::string hash;      // the hash it was checked against; empty: not checked
  bool matches = false;  // the PIN matched `hash`
};

// Reads the operator's hash and lock and, unless the operator is unknown or locked, verifies `pin`
// (slow). Runs on a reading connection, never inside the writer.
PinProof prove_operator_pin(tulpor::db::Database& db, const std::string& clinic_id,
                            const std::string& operator_id, const std::string& pin);

// Records a proof inside the caller's open write transaction, against the row as it is now: an
// unknown, archived or inactive operator is unknown_operator; a lock in force (set meanwhile by
// another attempt too) refuses as `locked`; else a matching PIN resets the count, the lock and
// the escalation, and a wrong one raises the count, the 5th in a row setting the next lock and
// telling the clinic's administrators. If the stored hash changed since the proof, the PIN is
// checked again here (rare). The caller COMMITS whatever the verdict, then reports a refusal.
PinCheck record_pin_check(tulpor::db::Connection& c, const std::string& clinic_id,
                          const PinProof& proof);

// prove_operator_pin, then record_pin_check in a short transaction of its own.
PinCheck check_operator_pin(tulpor::db::Database& db, const std::string& clinic_id,
                            const std::string& operator_id, const std::string& pin);

// Lifts an operator's lock and clears the count (the escalation stays until a right PIN), and
// writes the audit line naming `actor_user_id`; false when the clinic has no such unarchived
// operator. Inside the caller's transaction.
bool unlock_operator_pin(tulpor::db::Connection& c, const std::string& clinic_id,
                         const std::string& operator_id, const std::string& actor_user_id);

// The error to answer for a refused check: wrong → 403 PIN_INVALID "PIN noto‘g‘ri" (details
// attempts_left; on the locking attempt also locked_until and lock_seconds), locked → 423
// PIN_LOCKED "PIN bloklangan, <HH:MM> gacha kuting" (details locked_until), unknown → 404
// OPERATOR_NOT_FOUND "Navbatchi topilmadi". Never called with ok.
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
