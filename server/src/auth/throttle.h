#pragma once
// Throttling of password attempts, kept in the store so that every server instance on it sees
// the same counts (tables sign_in_account_failures and sign_in_address_buckets), and of bounded
// size there.
//
// By account (the normalised e-mail): a few failures are free, then each further failure locks
// the account for a doubling time. By client address: a token bucket; every attempt takes a
// token and a successful one gives it back, so the bucket limits failures (and attempts still
// running), and a clinic whose staff share one address is not stopped by its own sign-ins.
//
// A bucket is kept as the moment it is full again (`full_at`): taking a token moves it one refill
// interval later (from now at the earliest), giving one back moves it one interval earlier; the
// bucket has a token while full_at - now <= (burst - 1) intervals. Only integers are stored, and
// a full bucket needs no row at all. Times are wall-clock milliseconds, so instances on several
// machines need their clocks set (NTP).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tulpor::db {
class Database;
class Connection;
}  // namespace tulpor::db

namespace tulpor::auth {

struct ThrottleLimits {
  int free_failures = 5;                 // per account, before the first lock
  std::int64_t first_lock_seconds = 30;  // doubles with each further failure
  std::int64_t max_lock_seconds = 15 * 60;
  std::int64_t forget_seconds = 60 * 60;  // an account's failures after this long without one
  double address_burst = 20;              // attempts an address may make at once
  double address_per_minute = 10;         // and then per minute
  std::size_t max_entries = 10000;        // rows per kind (accounts, addresses)
};

class SignInThrottle {
 public:
  using Clock = std::function<double()>;  // seconds since the Unix epoch

  explicit SignInThrottle(tulpor::db::Database& db, ThrottleLimits limits = {}, Clock clock = {});

  // 0: the attempt may run (it holds one of the address's tokens until it is judged); otherwise
  // the whole seconds to wait.
  std::int64_t admit(std::string_view account, std::string_view address);
  // The attempt's outcome.
  void failed(std::string_view account, std::string_view address);
  void succeeded(std::string_view account, std::string_view address);
  // The attempt was not made after all (no room to run it): its token goes back.
  void withdrawn(std::string_view address);

  const ThrottleLimits& limits() const { return limits_; }
  std::size_t tracked_accounts();
  std::size_t tracked_addresses();

 private:
  std::int64_t now_ms() const;
  std::int64_t interval_ms() const;  // one token's refill time
  // Rows that say nothing any more: full buckets, forgotten failures without a lock.
  void prune(tulpor::db::Connection& c, std::int64_t now) const;
  void give_back(tulpor::db::Connection& c, std::string_view address, std::int64_t now) const;
  // Past max_entries rows: the least telling go, never the row of `keep`.
  void make_room_for_accounts(tulpor::db::Connection& c, std::string_view keep,
                              std::int64_t now) const;
  void make_room_for_addresses(tulpor::db::Connection& c, std::string_view keep) const;

  tulpor::db::Database& db_;
  ThrottleLimits limits_;
  Clock clock_;
};

// The answer's text for a wait of `seconds`.
std::string too_many_attempts_message(std::int64_t seconds);

}  // namespace tulpor::auth
