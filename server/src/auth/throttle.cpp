#include "auth/throttle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tulpor::auth {

std::string too_many_attempts_message(std::int64_t seconds) {
  return "Juda ko‘p urinish. " + std::to_string(seconds) + " soniyadan keyin qayta urinib ko‘ring.";
}

SignInThrottle::SignInThrottle(ThrottleLimits limits, Clock clock)
    : limits_(limits), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
}

void SignInThrottle::refill(Address& a, double now) const {
  const double rate = limits_.address_per_minute / 60.0;
  a.tokens = std::min(limits_.address_burst, a.tokens + (now - a.updated) * rate);
  a.updated = now;
}

SignInThrottle::Address& SignInThrottle::address_at(const std::string& key, double now) {
  auto it = addresses_.find(key);
  if (it == addresses_.end()) {
    make_room_for_address(now);
    it = addresses_.emplace(key, Address{limits_.address_burst, now}).first;
  }
  refill(it->second, now);
  return it->second;
}

std::int64_t SignInThrottle::admit(std::string_view account, std::string_view address) {
  const double now = clock_();
  std::lock_guard lock(mutex_);
  if (auto it = accounts_.find(std::string(account));
      it != accounts_.end() && it->second.locked_until > now) {
    return static_cast<std::int64_t>(std::ceil(it->second.locked_until - now));
  }
  Address& a = address_at(std::string(address), now);
  if (a.tokens < 1) {
    const double rate = limits_.address_per_minute / 60.0;
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((1 - a.tokens) / rate)));
  }
  a.tokens -= 1;
  return 0;
}

void SignInThrottle::failed(std::string_view account_in, std::string_view) {
  const double now = clock_();
  std::lock_guard lock(mutex_);
  const std::string key(account_in);
  auto it = accounts_.find(key);
  if (it == accounts_.end()) {
    make_room_for_account(now);
    it = accounts_.emplace(key, Account{}).first;
  }
  Account& a = it->second;
  if (a.failures > 0 && now - a.last_failure > static_cast<double>(limits_.forget_seconds))
    a.failures = 0;
  a.failures += 1;
  a.last_failure = now;
  if (a.failures >= limits_.free_failures) {
    const int doublings = std::min(a.failures - limits_.free_failures, 30);
    const double lock_for =
        std::min(static_cast<double>(limits_.first_lock_seconds) * std::ldexp(1.0, doublings),
                 static_cast<double>(limits_.max_lock_seconds));
    a.locked_until = now + lock_for;
  }
}

void SignInThrottle::succeeded(std::string_view account, std::string_view address) {
  const double now = clock_();
  std::lock_guard lock(mutex_);
  accounts_.erase(std::string(account));
  give_back(address, now);
}

void SignInThrottle::withdrawn(std::string_view address) {
  const double now = clock_();
  std::lock_guard lock(mutex_);
  give_back(address, now);
}

std::size_t SignInThrottle::tracked_accounts() {
  std::lock_guard lock(mutex_);
  return accounts_.size();
}

std::size_t SignInThrottle::tracked_addresses() {
  std::lock_guard lock(mutex_);
  return addresses_.size();
}

void SignInThrottle::give_back(std::string_view address, double now) {
  auto it = addresses_.find(std::string(address));
  if (it == addresses_.end())
    return;
  refill(it->second, now);
  it->second.tokens = std::min(limits_.address_burst, it->second.tokens + 1);
}

void SignInThrottle::make_room_for_account(double now) {
  if (accounts_.size() < limits_.max_entries)
    return;
  std::erase_if(accounts_, [&](const auto& kv) {
    return kv.second.locked_until <= now &&
           now - kv.second.last_failure > static_cast<double>(limits_.forget_seconds);
  });
  if (accounts_.size() < limits_.max_entries)
    return;
  // Still full: an account that is not locked goes before a locked one, the one quiet for
  // longest first.
  std::string victim;
  std::pair<bool, double> best{true, std::numeric_limits<double>::infinity()};
  for (const auto& [key, account] : accounts_) {
    const std::pair<bool, double> rank{account.locked_until > now, account.last_failure};
    if (victim.empty() || rank < best) {
      best = rank;
      victim = key;
    }
  }
  accounts_.erase(victim);
}

void SignInThrottle::make_room_for_address(double now) {
  if (addresses_.size() < limits_.max_entries)
    return;
  std::erase_if(addresses_, [&](const auto& kv) {
    Address a = kv.second;
    refill(a, now);
    return a.tokens >= limits_.address_burst;
  });
  if (addresses_.size() < limits_.max_entries)
    return;
  // Still full: the address with the most tokens left is the least of a threat.
  std::string fullest;
  double most = -1;
  for (const auto& [key, address] : addresses_) {
    if (address.tokens > most) {
      most = address.tokens;
      fullest = key;
    }
  }
  addresses_.erase(fullest);
}

}  // namespace tulpor::auth
