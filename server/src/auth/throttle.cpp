/*
 * Implements the sign-in throttle on the shared database, so all instances see the same counts.
 * Each public call runs in its own read-committed transaction. An attempt goes through admit,
 * which refuses while the account is locked and otherwise takes an address token, and then through
 * one of failed, succeeded or withdrawn. failed leaves the token spent and counts toward a lock;
 * succeeded and withdrawn hand the token back. admit prunes rows that no longer matter, and the
 * calls that can add a row (admit, failed) trim their table back to max_entries.
 */
#include "auth/throttle.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "db/database.h"

namespace tulpor::auth {

namespace {

// Whole seconds of a wait in milliseconds, rounded up.
std::int64_t seconds_up(std::int64_t ms) {
  // Assumes ms is not negative. For example, 1 ms gives 1, 1000 gives 1 and 1001 gives 2.
  return (ms + 999) / 1000;
}

// Meant for a one-value query such as COUNT(*); a query that yields no row gives 0.
std::int64_t count_rows(tulpor::db::Connection& c, const char* sql) {
  auto s = c.prepare(sql);
  return s.step() ? s.column_int(0) : 0;
}

}  // namespace

std::string too_many_attempts_message(std::int64_t seconds) {
  return "Juda ko‘p urinish. " + std::to_string(seconds) + " soniyadan keyin qayta urinib ko‘ring.";
}

SignInThrottle::SignInThrottle(tulpor::db::Database& db, ThrottleLimits limits, Clock clock)
    : db_(db), limits_(limits), clock_(std::move(clock)) {
  if (!clock_) {
    // The default clock gives wall-clock seconds with a fraction, so now_ms keeps millisecond
    // resolution.
    clock_ = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
}

std::int64_t SignInThrottle::now_ms() const {
  // Rounds rather than truncates, so a reading of 1700000000.1234 s gives 1700000000123 ms.
  return std::llround(clock_() * 1000.0);
}

std::int64_t SignInThrottle::interval_ms() const {
  // At 10 attempts per minute this gives 6000 ms. The floor of 1 keeps a very high rate from
  // giving a zero interval, which would make taking a token move full_at nowhere.
  return std::max<std::int64_t>(1, std::llround(60000.0 / limits_.address_per_minute));
}

void SignInThrottle::prune(tulpor::db::Connection& c, std::int64_t now) const {
  // A bucket whose full_at has passed is full again, which means the same as having no row.
  auto buckets = c.prepare("DELETE FROM sign_in_address_buckets WHERE full_at_ms <= ?");
  buckets.bind(1, now);
  buckets.step();
  auto accounts = c.prepare(
      "DELETE FROM sign_in_account_failures WHERE last_failure_ms < ? AND locked_until_ms <= ?");
  // Only failures older than forget_seconds whose lock is not still running are deleted, so a
  // locked account keeps its row until the lock ends.
  accounts.bind(1, now - limits_.forget_seconds * 1000).bind(2, now);
  accounts.step();
}

std::int64_t SignInThrottle::admit(std::string_view account, std::string_view address) {
  const std::int64_t now = now_ms();
  const std::int64_t interval = interval_ms();
  // The bucket has a token while it is full within this many intervals less one.
  const std::int64_t room =
      std::llround((limits_.address_burst - 1) * static_cast<double>(interval));
  // With the defaults (burst 20, 10 per minute), interval is 6000 and room is 114000. The bucket
  // grants a token while full_at <= now + 114000, which allows 20 back-to-back attempts from a
  // full bucket.
  return db_.write([&](tulpor::db::Connection& c) -> std::int64_t {
    tulpor::db::Transaction tx(c, tulpor::db::Isolation::ReadCommitted);
    // Pruning first means a bucket that has become full is inserted afresh, and a forgotten
    // failure count is gone before the lock check.
    prune(c, now);
    {
      auto s = c.prepare("SELECT locked_until_ms FROM sign_in_account_failures WHERE account = ?");
      s.bind(1, account);
      // A locked account is refused before any address token is taken, so waiting out a lock costs
      // the address nothing. The commit still keeps what prune deleted.
      if (s.step() && s.column_int(0) > now) {
        const std::int64_t wait = seconds_up(s.column_int(0) - now);
        tx.commit();
        return wait;
      }
    }
    // A new address starts full and takes one token (full_at = now + interval). An existing one
    // moves from max(full_at, now) one interval later, but only while full_at <= now + room. When
    // that WHERE fails nothing is updated and RETURNING yields no row, which is how a refusal is
    // detected.
    auto take = c.prepare(
        "INSERT INTO sign_in_address_buckets (address, full_at_ms) VALUES (?, ?) "
        "ON CONFLICT (address) DO UPDATE SET full_at_ms = "
        "CASE WHEN sign_in_address_buckets.full_at_ms > ? THEN sign_in_address_buckets.full_at_ms "
        "ELSE ? END + ? "
        "WHERE sign_in_address_buckets.full_at_ms <= ? "
        "RETURNING full_at_ms");
    take.bind(1, address).bind(2, now + interval).bind(3, now).bind(4, now).bind(5, interval);
    take.bind(6, now + room);
    if (take.step()) {
      // Steps the statement to its end before the next statement runs on the connection.
      while (take.step()) {
      }
      // Eviction runs after this address's row is in place, and that row is excluded from it.
      make_room_for_addresses(c, address);
      tx.commit();
      return 0;
    }
    auto s = c.prepare("SELECT full_at_ms FROM sign_in_address_buckets WHERE address = ?");
    s.bind(1, address);
    // Gives the time until full_at comes back within room. For example, 20 attempts at one moment
    // put full_at at now + 120000, so the 21st finds 120000 - 114000 = 6000 ms, which is 6
    // seconds. Without a row the wait is one interval.
    const std::int64_t over = s.step() ? s.column_int(0) - now - room : interval;
    tx.commit();
    // The result is at least 1, because 0 means the attempt was admitted.
    return std::max<std::int64_t>(1, seconds_up(over));
  });
}

// The address is not used, so the token admit took stays spent; this is how failures wear down the
// address bucket.
void SignInThrottle::failed(std::string_view account, std::string_view) {
  const std::int64_t now = now_ms();
  db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c, tulpor::db::Isolation::ReadCommitted);
    // Failures older than forget_seconds start the count again.
    auto count = c.prepare(
        "INSERT INTO sign_in_account_failures (account, failures, last_failure_ms, "
        "locked_until_ms) VALUES (?, 1, ?, 0) "
        "ON CONFLICT (account) DO UPDATE SET failures = "
        "CASE WHEN sign_in_account_failures.last_failure_ms < ? THEN 1 "
        "ELSE sign_in_account_failures.failures + 1 END, "
        "last_failure_ms = excluded.last_failure_ms "
        "RETURNING failures");
    // Binding 3 is the forget cutoff: a last failure older than it restarts the count at 1 instead
    // of adding to it.
    count.bind(1, account).bind(2, now).bind(3, now - limits_.forget_seconds * 1000);
    const std::int64_t failures = count.step() ? count.column_int(0) : 1;
    while (count.step()) {
    }
    // With the defaults (5 free, 30 s first lock, 900 s maximum), the 5th failure locks for 30 s,
    // the 6th for 60 s and the 7th for 120 s. The 10th would give 960 s and is capped at 900.
    // Capping doublings at 30 keeps the power of two finite before the min applies.
    if (failures >= limits_.free_failures) {
      const auto doublings =
          static_cast<int>(std::min<std::int64_t>(failures - limits_.free_failures, 30));
      const double lock_for =
          std::min(static_cast<double>(limits_.first_lock_seconds) * std::ldexp(1.0, doublings),
                   static_cast<double>(limits_.max_lock_seconds));
      const std::int64_t until = now + std::llround(lock_for * 1000.0);
      // Another instance may have set a later lock meanwhile: the later one stays.
      auto lock = c.prepare(
          "UPDATE sign_in_account_failures SET locked_until_ms = ? "
          "WHERE account = ? AND locked_until_ms < ?");
      lock.bind(1, until).bind(2, account).bind(3, until);
      lock.step();
    }
    // The account just counted is never evicted, even when its table is over max_entries.
    make_room_for_accounts(c, account, now);
    tx.commit();
  });
}

void SignInThrottle::succeeded(std::string_view account, std::string_view address) {
  const std::int64_t now = now_ms();
  db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c, tulpor::db::Isolation::ReadCommitted);
    // A success wipes the account's whole failure count together with any running lock.
    auto clear = c.prepare("DELETE FROM sign_in_account_failures WHERE account = ?");
    clear.bind(1, account);
    clear.step();
    // Returns the token admit took, so successful sign-ins do not wear down an address that staff
    // share.
    give_back(c, address, now);
    tx.commit();
  });
}

void SignInThrottle::withdrawn(std::string_view address) {
  const std::int64_t now = now_ms();
  db_.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c, tulpor::db::Isolation::ReadCommitted);
    give_back(c, address, now);
    tx.commit();
  });
}

void SignInThrottle::give_back(tulpor::db::Connection& c, std::string_view address,
                               std::int64_t now) const {
  auto back =
      c.prepare("UPDATE sign_in_address_buckets SET full_at_ms = full_at_ms - ? WHERE address = ?");
  back.bind(1, interval_ms()).bind(2, address);
  back.step();
  // Full again: no row needed.
  auto full =
      c.prepare("DELETE FROM sign_in_address_buckets WHERE address = ? AND full_at_ms <= ?");
  // For example, a bucket at now + 6000 after one token goes back to now and is deleted here.
  full.bind(1, address).bind(2, now);
  full.step();
}

void SignInThrottle::make_room_for_accounts(tulpor::db::Connection& c, std::string_view keep,
                                            std::int64_t now) const {
  // The count includes the row this call just wrote.
  const auto rows = count_rows(c, "SELECT COUNT(*) FROM sign_in_account_failures");
  const auto over = rows - static_cast<std::int64_t>(limits_.max_entries);
  if (over <= 0)
    return;
  // An account that is not locked goes before a locked one, the one quiet for longest first.
  auto evict = c.prepare(
      "DELETE FROM sign_in_account_failures WHERE account IN ("
      "SELECT account FROM sign_in_account_failures WHERE account <> ? "
      "ORDER BY CASE WHEN locked_until_ms > ? THEN 1 ELSE 0 END, last_failure_ms, account "
      "LIMIT ?)");
  // Binding 2 is now: accounts with a running lock sort last, then the rows with the oldest last
  // failure go first, and the account name breaks ties. Exactly `over` rows are removed.
  evict.bind(1, keep).bind(2, now).bind(3, over);
  evict.step();
}

void SignInThrottle::make_room_for_addresses(tulpor::db::Connection& c,
                                             std::string_view keep) const {
  const auto rows = count_rows(c, "SELECT COUNT(*) FROM sign_in_address_buckets");
  const auto over = rows - static_cast<std::int64_t>(limits_.max_entries);
  if (over <= 0)
    return;
  // The buckets nearest to full are the least of a threat.
  auto evict = c.prepare(
      "DELETE FROM sign_in_address_buckets WHERE address IN ("
      "SELECT address FROM sign_in_address_buckets WHERE address <> ? "
      "ORDER BY full_at_ms, address LIMIT ?)");
  // The smallest full_at goes first, meaning the buckets with the fewest tokens taken; the address
  // name breaks ties.
  evict.bind(1, keep).bind(2, over);
  evict.step();
}

std::size_t SignInThrottle::tracked_accounts() {
  // Counts within a read on the shared store, so the figure covers every instance's rows.
  return static_cast<std::size_t>(db_.read([](tulpor::db::Connection& c) {
    return count_rows(c, "SELECT COUNT(*) FROM sign_in_account_failures");
  }));
}

std::size_t SignInThrottle::tracked_addresses() {
  return static_cast<std::size_t>(db_.read([](tulpor::db::Connection& c) {
    return count_rows(c, "SELECT COUNT(*) FROM sign_in_address_buckets");
  }));
}

}  // namespace tulpor::auth
