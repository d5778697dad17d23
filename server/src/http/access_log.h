#pragma once
// One line per request on the standard error stream:
//   2025-01-31T09:15:02.123Z GET /api/v1/health 200 11 0.4ms
// time (UTC), method, path WITHOUT the query string, status, body bytes sent, duration.
// Never headers, tokens, query strings or bodies.

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace tulpor::http {

// The path part of a request target, cut at '?' or '#', control characters escaped, at most
// 512 characters, so nothing after the path (tokens in a query) reaches the log.
std::string loggable_path(std::string_view target);

class AccessLog {
 public:
  explicit AccessLog(std::ostream& out) : out_(out) {}
  void write(std::string_view method, std::string_view target, unsigned status, std::size_t bytes,
             std::chrono::steady_clock::duration duration);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

}  // namespace tulpor::http
