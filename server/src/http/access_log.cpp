/*
 * Turns one finished request into one log line. loggable_path reduces the target to its path,
 * hides key segments and escapes bytes that could break the line. AccessLog::write puts a UTC
 * timestamp in front, appends method, status, byte count and duration, and writes the line under
 * the mutex.
 */
#include "http/access_log.h"

#include <cstdio>
#include <ctime>

namespace tulpor::http {

namespace {

// Paths whose next segment is a key and never goes to the log: a QR invoice's id opens its
// sandbox payment page, where anyone who holds it can mark it paid.
constexpr std::string_view kKeySegmentAfter[] = {"/sandbox/pay/", "/api/v1/payment-qr/"};

// Only the segment right after a matching prefix is replaced. For example, "/sandbox/pay/abc/x"
// becomes "/sandbox/pay/:id/x". A path equal to the prefix itself passes through unchanged, since
// its size must exceed the prefix's.
std::string without_keys(std::string_view path) {
  for (const std::string_view prefix : kKeySegmentAfter) {
    if (path.size() > prefix.size() && path.starts_with(prefix)) {
      const auto end = path.find('/', prefix.size());
      std::string out(prefix);
      out += ":id";
      if (end != std::string_view::npos)
        out += path.substr(end);
      return out;
    }
  }
  return std::string(path);
}

}  // namespace

std::string loggable_path(std::string_view raw_target) {
  constexpr std::size_t kMax = 512;
  // Query and fragment are cut off before key removal, so a key segment is matched only within the
  // path.
  const std::string target = without_keys(raw_target.substr(0, raw_target.find_first_of("?#")));
  if (target.empty())
    return "-";
  std::string out;
  for (char ch : target) {
    const auto c = static_cast<unsigned char>(ch);
    // Control bytes, DEL, space, double quote and backslash become %XX (a space becomes %20), so a
    // path cannot split the line or shift its space-separated fields.
    if (c < 0x20 || c == 0x7f || c == ' ' || c == '"' || c == '\\') {
      static const char* kHex = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
    // The check runs after each append. Output can therefore reach 514 characters, when the last
    // escape added three to 511, before "..." is added.
    if (out.size() >= kMax) {
      out += "...";
      break;
    }
  }
  return out;
}

void AccessLog::write(std::string_view method, std::string_view target, unsigned status,
                      std::size_t bytes, std::chrono::steady_clock::duration duration) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Milliseconds come from the same `now` as the seconds, so the stamp and its fraction agree.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(millis));
  // The duration is taken in microseconds and shown in milliseconds with one decimal; for example,
  // 1234 µs prints "1.2ms".
  const double ms = static_cast<double>(duration_cast<microseconds>(duration).count()) / 1000.0;
  char took[32];
  std::snprintf(took, sizeof took, "%.1fms", ms);

  std::string line;
  line.reserve(128);
  line += stamp;
  line += ' ';
  line += method.empty() ? std::string_view("-") : method;
  line += ' ';
  line += loggable_path(target);
  line += ' ';
  line += std::to_string(status);
  line += ' ';
  line += std::to_string(bytes);
  line += ' ';
  line += took;
  line += '\n';
  // The whole line is built before the lock is taken, so concurrent writers never interleave
  // within a line.
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

}  // namespace tulpor::http
