/*
 * Implements the operator PIN checks and lockout. prove_operator_pin reads the shift_operators row
 * on a reading connection and runs the costly hash verification. record_pin_check then re-reads
 * the same row inside the caller's write transaction, judges the proof against the lock now in
 * force, and writes the new failure count, lock end and lock round. The lock base is kept in a
 * process-wide atomic, so set_pin_lock_base changes the length of every later lock. The other
 * functions clear or replace the PIN and lock columns inside the caller's transaction, turn a
 * refused check into an HTTP error, and read an operator's short summary.
 */
#include "api/shift_operators/pin.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "api/clinic/clinic_day.h"
#include "api/notifications/store.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"

namespace tulpor::api::shift_operators {

// The length is checked before any byte is scanned, and each byte must lie in '0'..'9': "0042"
// passes, while "123" and "12a4" fail.
bool valid_pin_format(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8)
    return false;
  for (const char ch : pin)
    if (ch < '0' || ch > '9')
      return false;
  return true;
}

namespace {

// Kept as a plain seconds count in an atomic, so request threads can read it while
// set_pin_lock_base writes it without a lock; it starts at kDefaultPinLock.
std::atomic<std::int64_t> g_pin_lock_base_seconds{kDefaultPinLock.count()};

// The columns the lockout logic needs from one operator row. locked_until is empty when the column
// is NULL, and round is the number of locks in a row so far.
struct OperatorPinRow {
  std::string hash;
  std::string full_name;
  int failed = 0;
  std::string locked_until;
  int round = 0;
};

// Only active, unarchived operators are found, so an archived or deactivated operator reads as
// nullopt and both prove and record treat it as unknown.
std::optional<OperatorPinRow> read_pin_row(tulpor::db::Connection& c, const std::string& clinic_id,
                                           const std::string& operator_id) {
  auto row = c.prepare(
      "SELECT pin_hash, full_name, failed_pin_attempts, pin_locked_until, pin_lock_round "
      "FROM shift_operators "
      "WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL AND is_active = 1");
  row.bind(1, clinic_id).bind(2, operator_id);
  if (!row.step())
    return std::nullopt;
  return OperatorPinRow{row.column_text(0), row.column_text(1), static_cast<int>(row.column_int(2)),
                        row.column_is_null(3) ? "" : row.column_text(3),
                        static_cast<int>(row.column_int(4))};
}

// The clinic's zone for showing a lock's end; a zone the server cannot place shows UTC rather
// than failing the check (which would lose the count of a wrong attempt).
std::string display_zone(tulpor::db::Connection& c, const std::string& clinic_id) {
  std::string zone = clinic_time_zone(c, clinic_id);
  // Falls back to "UTC" whenever fixed_zone_offset gives nothing for the clinic's zone.
  return fixed_zone_offset(zone) ? zone : "UTC";
}

// Picks the largest whole unit. 7200 s is 120 minutes, a multiple of 60, giving "2 soat"; 5400 s
// is 90 minutes, giving "90 daqiqa"; 45 s is 0 minutes, so the seconds count is used.
std::string duration_text(std::chrono::seconds d) {
  const auto minutes = d.count() / 60;
  if (minutes >= 60 && minutes % 60 == 0)
    return std::to_string(minutes / 60) + " soat";
  if (minutes >= 1)
    return std::to_string(minutes) + " daqiqa";
  return std::to_string(d.count()) + " soniya";
}

}  // namespace

// Doubles base once for each round after the first, stopping once kMaxPinLock is reached, then
// clamps. With a 15-minute base, round 1 gives 15 min and round 3 gives 60 min; round 8 would
// reach 1920 min and is clamped to 24 h. A non-positive base falls back to kDefaultPinLock, and a
// round of 1 or less yields base itself.
std::chrono::seconds pin_lock_duration(std::chrono::seconds base, int round) {
  if (base <= std::chrono::seconds::zero())
    base = kDefaultPinLock;
  auto d = base;
  for (int i = 1; i < round && d < kMaxPinLock; ++i)
    d *= 2;
  return std::min(d, kMaxPinLock);
}

void set_pin_lock_base(std::chrono::seconds base) {
  g_pin_lock_base_seconds = base.count();
}

std::chrono::seconds pin_lock_base() {
  return std::chrono::seconds(g_pin_lock_base_seconds.load());
}

PinProof prove_operator_pin(tulpor::db::Database& db, const std::string& clinic_id,
                            const std::string& operator_id, const std::string& pin) {
  // Starts unchecked (empty hash, matches false), which is what the caller gets for an unknown or
  // locked operator.
  PinProof proof{operator_id, pin, {}, false};
  const auto row =
      db.read([&](tulpor::db::Connection& c) { return read_pin_row(c, clinic_id, operator_id); });
  // The stored lock end is compared as text with the current time formatted by iso_utc;
  // record_pin_check repeats the same comparison.
  if (!row ||
      (!row->locked_until.empty() && row->locked_until > iso_utc(std::chrono::system_clock::now())))
    return proof;  // unknown or locked: nothing to check (record_pin_check says which)
  proof.hash = row->hash;
  // The costly verification runs here, on the reading side, so the writer only has to store the
  // outcome.
  proof.matches = tulpor::auth::verify_password(row->hash, pin);
  return proof;
}

PinCheck record_pin_check(tulpor::db::Connection& c, const std::string& clinic_id,
                          const PinProof& proof) {
  // Re-read under the writer, so attempts that raced since the proof are counted and a lock set by
  // one of them is honoured.
  const auto row = read_pin_row(c, clinic_id, proof.operator_id);
  if (!row)
    return {PinVerdict::unknown_operator, {}, 0};
  int failed = row->failed;
  const auto now = std::chrono::system_clock::now();
  const std::string now_text = iso_utc(now);
  if (!row->locked_until.empty()) {
    if (row->locked_until > now_text) {
      return {PinVerdict::locked, row->locked_until, 0,
              local_hhmm(display_zone(c, clinic_id), row->locked_until)};
    }
    failed = 0;  // a lock that has run out starts a fresh count
  }
  // The PIN was checked against another hash (changed meanwhile) or not at all (the lock ran out
  // in between): check it now, inside the writer, which only such a race costs.
  const bool matches =
      proof.hash == row->hash ? proof.matches : tulpor::auth::verify_password(row->hash, proof.pin);

  // A right PIN clears the count, the lock and the escalation round, so a later lock starts again
  // at round 1; attempts_left reports the full allowance.
  if (matches) {
    auto reset = c.prepare(
        "UPDATE shift_operators SET failed_pin_attempts = 0, pin_locked_until = NULL, "
        "pin_lock_round = 0 WHERE clinic_id = ?1 AND id = ?2");
    reset.bind(1, clinic_id).bind(2, proof.operator_id);
    reset.step();
    return {PinVerdict::ok, {}, kMaxPinAttempts};
  }

  // With 3 failures stored, this attempt makes 4 and leaves attempts_left at 1; with 4 stored, it
  // makes 5 and takes the locking branch.
  ++failed;
  PinCheck out{PinVerdict::wrong, {}, kMaxPinAttempts - failed};
  auto count = c.prepare(
      "UPDATE shift_operators SET failed_pin_attempts = ?3, pin_locked_until = ?4, "
      "pin_lock_round = ?5 WHERE clinic_id = ?1 AND id = ?2");
  count.bind(1, clinic_id).bind(2, proof.operator_id);
  if (failed >= kMaxPinAttempts) {
    // Locked: the count starts again once the lock runs out; the next lock lasts twice as long.
    const int round = row->round + 1;
    // After one earlier lock (round 1 stored), this is round 2, twice the base: 30 minutes with
    // the default base.
    const auto length = pin_lock_duration(pin_lock_base(), round);
    const std::string zone = display_zone(c, clinic_id);
    out.attempts_left = 0;
    out.locked_until = iso_utc(now + length);
    out.locked_until_local = local_hhmm(zone, out.locked_until);
    out.lock_seconds = length.count();
    // The stored count goes back to 0 while the lock holds, so five fresh wrong attempts are
    // needed after it runs out; the round is kept for the next doubling.
    count.bind(3, std::int64_t{0}).bind(4, out.locked_until).bind(5, std::int64_t{round});
    // Written on the same connection, so the notice commits or rolls back together with the count.
    // A repeated lock (round above 1) is marked urgent instead of warning.
    notifications::notify_administrators(
        c, clinic_id,
        {"pin_locked", round > 1 ? "urgent" : "warning", "Navbatchi PIN kodi bloklandi",
         row->full_name + ": ketma-ket " + std::to_string(kMaxPinAttempts) +
             " marta noto‘g‘ri PIN kiritildi. PIN " + duration_text(length) + "ga, " +
             out.locked_until_local + " gacha bloklandi (" + std::to_string(round) +
             "-blok). Operatorni tekshiring yoki blokni oching.",
         "shift_operator", proof.operator_id});
  } else {
    // Below the limit the lock column is written as NULL and the round is kept, so an expired lock
    // is cleared here too.
    count.bind(3, std::int64_t{failed}).bind_null(4).bind(5, std::int64_t{row->round});
  }
  count.step();
  return out;
}

PinCheck check_operator_pin(tulpor::db::Database& db, const std::string& clinic_id,
                            const std::string& operator_id, const std::string& pin) {
  // The proof is taken before db.write, so the verification does not hold the writer. The
  // transaction is committed for every verdict, so a wrong attempt stays counted.
  const PinProof proof = prove_operator_pin(db, clinic_id, operator_id, pin);
  return db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto check = record_pin_check(c, clinic_id, proof);
    tx.commit();
    return check;
  });
}

// Clears the count and the lock but leaves pin_lock_round; the round read back by RETURNING goes
// into the audit entry. Unlike read_pin_row, it does not require is_active.
bool unlock_operator_pin(tulpor::db::Connection& c, const std::string& clinic_id,
                         const std::string& operator_id, const std::string& actor_user_id) {
  auto s = c.prepare(
      "UPDATE shift_operators SET failed_pin_attempts = 0, pin_locked_until = NULL, "
      "updated_at = ?3 WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL "
      "RETURNING pin_lock_round");
  s.bind(1, clinic_id).bind(2, operator_id).bind(3, iso_utc(std::chrono::system_clock::now()));
  if (!s.step())
    return false;
  const auto round = s.column_int(0);
  // Drains the statement so the UPDATE completes before the audit row is written on the same
  // connection.
  while (s.step()) {
  }
  notifications::record_audit(c, clinic_id, actor_user_id, "shift_operator.pin_unlocked",
                              "shift_operator", operator_id, {{"lock_round", round}});
  return true;
}

// Only a wrong check that set a lock carries locked_until, and that is how the locking attempt
// gets the lock message and lock_seconds.
tulpor::http::ApiError pin_refusal(const PinCheck& check) {
  using tulpor::http::ApiError;
  switch (check.verdict) {
    case PinVerdict::wrong: {
      nlohmann::json details = {{"attempts_left", check.attempts_left}};
      if (!check.locked_until.empty()) {
        details["locked_until"] = check.locked_until;
        details["lock_seconds"] = check.lock_seconds;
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
    // Both cases fall through to the 404 below the switch.
    case PinVerdict::unknown_operator:
    case PinVerdict::ok:
      break;
  }
  return ApiError(404, "OPERATOR_NOT_FOUND", "Navbatchi topilmadi");
}

// Has no archived or active filter, so the ids of former operators still resolve.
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

// c.changes() counts the rows the UPDATE touched, so 0 means there is no such unarchived operator.
// pin_lock_round is not reset here.
bool set_operator_pin(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& operator_id, const std::string& pin_hash) {
  auto s = c.prepare(
      "UPDATE shift_operators SET pin_hash = ?3, failed_pin_attempts = 0, pin_locked_until = NULL, "
      "updated_at = ?4 WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  s.bind(1, clinic_id).bind(2, operator_id).bind(3, pin_hash);
  s.bind(4, iso_utc(std::chrono::system_clock::now()));
  s.step();
  return c.changes() == 1;
}

}  // namespace tulpor::api::shift_operators
