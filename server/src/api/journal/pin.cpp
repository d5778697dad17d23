/*
 * Guards journal actions with one PIN per clinic, stored as a hash in journal_pins. It counts
 * wrong attempts and locks the PIN for a time after ops::kMaxPinAttempts misses.
 * require_journal_pin keeps the slow hashing out of the writer: a read pass verifies the PIN
 * against the stored hash, or against the initial PIN when the clinic has no row. A write
 * transaction then re-reads the row, reuses that verdict only if the hash is unchanged, and
 * updates the counters. The first check creates the row; set_journal_pin replaces the hash and
 * sets changed_at.
 */
#include "api/journal/pin.h"

#include <sodium.h>

#include <chrono>

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/shift_operators/pin.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::journal {

namespace {

namespace ops = tulpor::api::shift_operators;

// locked_until is empty when no lock is set. round is the number of the last lock and feeds the
// next lock's length.
struct PinRow {
  std::string hash;
  int failed = 0;
  std::string locked_until;
  int round = 0;
};

std::optional<PinRow> read_row(tulpor::db::Connection& c, const std::string& clinic_id) {
  auto s = c.prepare(
      "SELECT pin_hash, failed_pin_attempts, pin_locked_until, pin_lock_round FROM journal_pins "
      "WHERE clinic_id = ?1");
  s.bind(1, clinic_id);
  if (!s.step())
    return std::nullopt;
  return PinRow{s.column_text(0), static_cast<int>(s.column_int(1)),
                s.column_is_null(2) ? "" : s.column_text(2), static_cast<int>(s.column_int(3))};
}

// sodium_memcmp compares in time independent of content. Texts of different lengths return false
// without comparing.
bool same_text(const std::string& a, const std::string& b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Any zone that fixed_zone_offset does not accept is shown as UTC.
std::string display_zone(tulpor::db::Connection& c, const std::string& clinic_id) {
  std::string zone = clinic_time_zone(c, clinic_id);
  return fixed_zone_offset(zone) ? zone : "UTC";
}

// The PIN as checked outside the writer: against the stored hash, or the initial PIN when the
// clinic has no row yet.
struct Proof {
  std::string hash;  // empty: checked against the initial PIN (or not at all when locked)
  bool matches = false;
  // checked stays false when the read pass found the PIN locked and skipped hashing.
  bool checked = false;
};

}  // namespace

// Uses the server setting only if it passes the PIN format check; otherwise it falls back to the
// built-in default.
std::string initial_journal_pin(tulpor::db::Connection& c) {
  auto s = c.prepare("SELECT value FROM server_settings WHERE key = 'journal_initial_pin'");
  if (s.step() && ops::valid_pin_format(s.column_text(0)))
    return s.column_text(0);
  return "0000";
}

// True only once changed_at is set, and only set_journal_pin writes it. A row created by a first
// check still reports the PIN as unchanged.
bool journal_pin_changed(tulpor::db::Connection& c, const std::string& clinic_id) {
  auto s = c.prepare("SELECT changed_at FROM journal_pins WHERE clinic_id = ?1");
  s.bind(1, clinic_id);
  return s.step() && !s.column_is_null(0);
}

// A missing PIN gets the "enter the PIN" message only if text() has not already recorded an error
// for that key.
std::optional<std::string> pin_field(BodyFields& body, const char* key) {
  auto pin = body.text(key, {.required = true, .max = 8});
  if (pin && !ops::valid_pin_format(*pin)) {
    body.fail(key, "PIN 4-8 raqamdan iborat bo'lishi kerak");
    return std::nullopt;
  }
  if (!pin && !body.failed(key))
    body.fail(key, "Jurnal PIN-kodini kiriting");
  return pin;
}

void require_journal_pin(tulpor::db::Database& db, const std::string& clinic_id,
                         const std::string& pin) {
  // Taken once, so the lock comparison and any new lock's start use the same instant.
  const auto now = std::chrono::system_clock::now();
  Proof proof = db.read([&](tulpor::db::Connection& c) {
    Proof p;
    const auto row = read_row(c, clinic_id);
    if (!row) {
      p.matches = same_text(pin, initial_journal_pin(c));
      p.checked = true;
      return p;
    }
    // Both sides are ISO UTC text, so string order is time order. While locked, no hash is
    // checked.
    if (!row->locked_until.empty() && row->locked_until > iso_utc(now))
      return p;
    p.hash = row->hash;
    p.matches = tulpor::auth::verify_password(row->hash, pin);
    p.checked = true;
    return p;
  });
  // The first check of a clinic makes its row with the initial PIN's hash (slow: done here).
  std::string initial_hash;
  // checked with an empty hash means no row existed at read time.
  if (proof.checked && proof.hash.empty())
    initial_hash = tulpor::auth::hash_password(
        db.read([&](tulpor::db::Connection& c) { return initial_journal_pin(c); }));

  const ops::PinCheck check = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto row = read_row(c, clinic_id);
    const std::string now_text = iso_utc(now);
    if (!row) {
      auto make = c.prepare(
          "INSERT INTO journal_pins (clinic_id, pin_hash, updated_at) VALUES (?1, ?2, ?3)");
      make.bind(1, clinic_id).bind(2, initial_hash).bind(3, now_text);
      make.step();
      row = PinRow{initial_hash, 0, "", 0};
      proof.hash = initial_hash;
    }
    int failed = row->failed;
    if (!row->locked_until.empty()) {
      if (row->locked_until > now_text) {
        tx.commit();
        return ops::PinCheck{ops::PinVerdict::locked, row->locked_until, 0,
                             local_hhmm(display_zone(c, clinic_id), row->locked_until)};
      }
      failed = 0;  // a lock that ran out starts a fresh count
    }
    // The read-pass verdict is reused only if the stored hash is unchanged. If set_journal_pin ran
    // in between, the PIN is verified again against the new hash.
    const bool matches = proof.checked && proof.hash == row->hash
                             ? proof.matches
                             : tulpor::auth::verify_password(row->hash, pin);
    if (matches) {
      // A correct PIN clears the count, the lock and the round.
      auto reset = c.prepare(
          "UPDATE journal_pins SET failed_pin_attempts = 0, pin_locked_until = NULL, "
          "pin_lock_round = 0 WHERE clinic_id = ?1");
      reset.bind(1, clinic_id);
      reset.step();
      tx.commit();
      return ops::PinCheck{ops::PinVerdict::ok, {}, ops::kMaxPinAttempts};
    }
    ++failed;
    ops::PinCheck out{ops::PinVerdict::wrong, {}, ops::kMaxPinAttempts - failed};
    auto count = c.prepare(
        "UPDATE journal_pins SET failed_pin_attempts = ?2, pin_locked_until = ?3, "
        "pin_lock_round = ?4 WHERE clinic_id = ?1");
    count.bind(1, clinic_id);
    // On the limiting miss, the count is stored as 0 and the round is raised, so after the lock
    // runs out the count starts afresh.
    if (failed >= ops::kMaxPinAttempts) {
      const int round = row->round + 1;
      const auto length = ops::pin_lock_duration(ops::pin_lock_base(), round);
      out.attempts_left = 0;
      out.locked_until = iso_utc(now + length);
      out.locked_until_local = local_hhmm(display_zone(c, clinic_id), out.locked_until);
      out.lock_seconds = length.count();
      count.bind(2, std::int64_t{0}).bind(3, out.locked_until).bind(4, std::int64_t{round});
    } else {
      // Below the limit, the new count is stored, any expired lock is cleared and the round is
      // kept.
      count.bind(2, std::int64_t{failed}).bind_null(3).bind(4, std::int64_t{row->round});
    }
    count.step();
    tx.commit();  // the wrong attempt counts even though the operation is refused
    return out;
  });
  // Both a locked PIN and a wrong PIN end in a thrown refusal.
  if (check.verdict != ops::PinVerdict::ok)
    throw ops::pin_refusal(check);
}

void set_journal_pin(tulpor::db::Database& db, const std::string& clinic_id,
                     const std::string& new_pin) {
  // Hashed before the writer is taken. The upsert also clears the failure count and any lock.
  const std::string hash = tulpor::auth::hash_password(new_pin);
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const std::string now = iso_utc(std::chrono::system_clock::now());
    auto s = c.prepare(
        "INSERT INTO journal_pins (clinic_id, pin_hash, changed_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?3) ON CONFLICT (clinic_id) DO UPDATE SET pin_hash = ?2, "
        "failed_pin_attempts = 0, pin_locked_until = NULL, changed_at = ?3, updated_at = ?3");
    s.bind(1, clinic_id).bind(2, hash).bind(3, now);
    s.step();
    tx.commit();
  });
}

}  // namespace tulpor::api::journal
