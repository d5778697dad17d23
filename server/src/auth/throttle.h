#pragma once
// Throttling of password attempts, in memory and of bounded size.
//
// By account (the normalised e-mail): a few failures are free, then each further failure locks
// the account for a doubling time. By client address: a token bucket; every attempt takes a
// token and a successful one gives it back, so the bucket limits failures (and attempts still
// running), and a clinic whose staff share one address is not stopped by its own sign-ins.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tulpor::auth {

struct ThrottleLimits {
  int free_failures = 5;                 // per account, before the first lock
  std::int64_t first_lock_seconds = 30;  // doubles with each further failure
  std::int64_t max_lock_seconds = 15 * 60;
  std::int64_t forget_seconds = 60 * 60;  // an account's failures after this long without one
  double address_burst = 20;              // attempts an address may make at once
  double address_per_minute = 10;         // and then per minute
  std::size_t max_entries = 10000;        // per kind (accounts, addresses)
};

class SignInThrottle {
 public:
  using Clock = std::function<double()>;  // seconds on a clock that never goes back

  explicit SignInThrottle(ThrottleLimits limits = {}, Clock clock = {});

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
  struct Account {
    int failures = 0;
    double last_failure = 0;
    double locked_until = 0;
  };
  struct Address {
    double tokens = 0;
    double updated = 0;
  };
  Address& address_at(const std::string& key, double now);
  void refill(Address& a, double now) const;
  void give_back(std::string_view address, double now);
  void make_room_for_account(double now);
  void make_room_for_address(double now);

  ThrottleLimits limits_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Account> accounts_;
  std::unordered_map<std::string, Address> addresses_;
};

// The answer's text for a wait of `seconds`.
std::string too_many_attempts_message(std::int64_t seconds);

}  // namespace tulpor::auth
