/*
 * Turns a moment a desk sends, laid out as YYYY-MM-DDTHH:MM with optional :SS and an optional
 * fraction, then "Z" or ±HH:MM, into the UTC text iso_utc writes. Each part is checked at a fixed
 * position: parse_ymd checks the date, and two_digits checks the time and offset fields. A
 * fraction is checked but dropped, and the zone offset is taken away from the local time before
 * formatting.
 */
#include "api/appointments/moment.h"

#include <chrono>

#include "api/clinic/clinic_day.h"

namespace tulpor::api::appointments {

namespace {

// Two digits at `at` as a number; -1 when they are not digits.
int two_digits(std::string_view text, std::size_t at) {
  // The size check comes before indexing, so text that ends early gives -1 instead of reading past
  // its end.
  if (text.size() < at + 2)
    return -1;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9')
    return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

std::optional<std::string> iso_moment(std::string_view text) {
  using namespace std::chrono;
  // 17 is the shortest layout that can be read: "YYYY-MM-DDTHH:MM" is 16 characters, plus at least
  // one character of zone.
  if (text.size() < 17 || text[10] != 'T' || text[13] != ':')
    return std::nullopt;
  const auto date = parse_ymd(text.substr(0, 10));
  const int hour = two_digits(text, 11), minute = two_digits(text, 14);
  if (!date || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return std::nullopt;
  std::size_t at = 16;
  int second = 0;
  if (at < text.size() && text[at] == ':') {
    second = two_digits(text, at + 1);
    if (second < 0 || second > 59)
      return std::nullopt;
    at += 3;
    // The fraction digits are skipped and not kept, so "09:30:00.5Z" gives the same result as
    // "09:30:00Z". A dot with no digit after it is refused.
    if (at < text.size() && text[at] == '.') {
      ++at;
      const std::size_t digits_from = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
      if (at == digits_from)
        return std::nullopt;
    }
  }
  minutes offset{0};
  const std::string_view zone = text.substr(at);
  // "Z" leaves the offset at zero. Any other zone must be exactly six characters, such as
  // "+05:00".
  if (zone == "Z") {
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    const int h = two_digits(zone, 1), m = two_digits(zone, 4);
    if (h < 0 || h > 14 || m < 0 || m > 59)
      return std::nullopt;
    // For example "+05:00" gives +300 minutes, so 14:30 local minus 300 minutes is stored as 09:30
    // UTC.
    offset = minutes(h * 60 + m) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const auto local = sys_days(*date) + hours(hour) + minutes(minute) + seconds(second);
  return iso_utc(local - offset);
}

}  // namespace tulpor::api::appointments
