/*
 * Converts between UTC moments and calendar days in a clinic's time zone, using the fixed offsets
 * in kZones. clinic_time_zone reads the clinic's zone setting. local_date, utc_bounds_of_day and
 * local_hhmm each turn the zone into an offset through offset_or_refuse, which answers an unknown
 * zone with a 422. parse_ymd accepts only strict "YYYY-MM-DD" text for a real date. iso_utc writes
 * moments in the same form that utc_bounds_of_day returns.
 */
#include "api/clinic/clinic_day.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "db/connection.h"
#include "http/error.h"

namespace tulpor::api {

namespace {

using namespace std::chrono;

// One table entry: the zone name as a clinic stores it, and its offset east of UTC in minutes.
struct FixedZone {
  std::string_view name;
  int offset_minutes;
};

// Zones whose offset has not changed and which have kept no daylight saving since at least 2005,
// so one offset gives the right local time for every date a clinic records.
constexpr std::array<FixedZone, 8> kZones = {{
    {"Asia/Tashkent", 5 * 60},   // Uzbekistan, no daylight saving since 1992
    {"Asia/Samarkand", 5 * 60},  // Uzbekistan, west
    {"Asia/Dushanbe", 5 * 60},   // Tajikistan, since 1992
    {"Asia/Ashgabat", 5 * 60},   // Turkmenistan, since 1992
    {"Asia/Bishkek", 6 * 60},    // Kyrgyzstan, since 2005
    {"Asia/Dubai", 4 * 60},      // never observed daylight saving
    {"UTC", 0},
    {"Etc/UTC", 0},
}};

// Both the message and the details carry at most 64 characters of the zone text.
minutes offset_or_refuse(const std::string& zone) {
  const auto offset = fixed_zone_offset(zone);
  if (!offset)
    throw tulpor::http::ApiError(
        422, "UNSUPPORTED_TIME_ZONE",
        "Klinika vaqt zonasi qo‘llab-quvvatlanmaydi: " + zone.substr(0, 64),
        nlohmann::json{{"timezone", zone.substr(0, 64)}});
  return *offset;
}

std::string ymd_text(const year_month_day& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return buf;
}

// Checks the bounds before reading, so short text fails instead of being read past its end.
bool two_digits(std::string_view text, std::size_t at, int& out) {
  if (at + 2 > text.size())
    return false;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9')
    return false;
  out = (a - '0') * 10 + (b - '0');
  return true;
}

}  // namespace

// The search is a linear lookup by exact, case-sensitive name.
std::optional<minutes> fixed_zone_offset(std::string_view zone) {
  for (const auto& z : kZones)
    if (z.name == zone)
      return minutes(z.offset_minutes);
  return std::nullopt;
}

std::string clinic_time_zone(tulpor::db::Connection& c, const std::string& clinic_id) {
  auto s = c.prepare("SELECT timezone FROM clinics WHERE id = ?1");
  s.bind(1, clinic_id);
  // A missing clinic, a null setting and an empty setting all give kDefaultTimeZone.
  if (!s.step() || s.column_is_null(0) || s.column_text(0).empty())
    return kDefaultTimeZone;
  return s.column_text(0);
}

std::string local_date(const std::string& zone, system_clock::time_point moment) {
  // The offset is added before flooring to days. For example, 20:30 UTC in Asia/Tashkent (+300
  // minutes) is 01:30 local time, so the date is the next day.
  const auto local = moment + offset_or_refuse(zone);
  return ymd_text(year_month_day(floor<days>(local)));
}

std::string clinic_today(tulpor::db::Connection& c, const std::string& clinic_id) {
  return local_date(clinic_time_zone(c, clinic_id), system_clock::now());
}

std::optional<year_month_day> parse_ymd(std::string_view text) {
  // The dashes and the length are checked first. The year is read as two pairs of digits, so only
  // four-digit years pass.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  int y_hi = 0, y_lo = 0, m = 0, d = 0;
  if (!two_digits(text, 0, y_hi) || !two_digits(text, 2, y_lo) || !two_digits(text, 5, m) ||
      !two_digits(text, 8, d))
    return std::nullopt;
  const year_month_day date{year(y_hi * 100 + y_lo), month(static_cast<unsigned>(m)),
                            day(static_cast<unsigned>(d))};
  // ok() rejects days that do not exist, such as 30 February or month 13.
  if (!date.ok())
    return std::nullopt;
  return date;
}

std::pair<std::string, std::string> utc_bounds_of_day(const std::string& zone,
                                                      const std::string& ymd) {
  const minutes offset = offset_or_refuse(zone);
  const auto date = parse_ymd(ymd);
  if (!date)
    throw tulpor::http::ApiError::validation(
        {{"date", {"Sana YYYY-MM-DD ko‘rinishida bo‘lishi kerak"}}});
  const sys_days start{*date};
  // Subtracting the offset moves local midnight to UTC. For example, a Tashkent day runs from
  // 19:00 UTC of the previous date to 19:00 UTC of the date itself.
  return {iso_utc(start - offset), iso_utc(start + days(1) - offset)};
}

int iso_weekday(const std::string& ymd) {
  const auto date = parse_ymd(ymd);
  if (!date)
    throw std::invalid_argument("not a YYYY-MM-DD date");
  // iso_encoding gives 1 for Monday through 7 for Sunday.
  return static_cast<int>(weekday(sys_days(*date)).iso_encoding());
}

std::string iso_utc(system_clock::time_point moment) {
  // The moment is floored to milliseconds first, so subseconds() counts whole milliseconds for the
  // %03d field.
  const auto ms = floor<milliseconds>(moment);
  const auto day_start = floor<days>(ms);
  const year_month_day date{day_start};
  const hh_mm_ss time{ms - day_start};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02d.%03dZ", ymd_text(date).c_str(),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return buf;
}

std::string local_hhmm(const std::string& zone, std::string_view iso_moment) {
  int h = 0, m = 0;
  // Only the hour and minute at their fixed positions are read, and seconds are ignored. Malformed
  // text returns empty before the zone is looked up.
  if (iso_moment.size() < 16 || iso_moment[10] != 'T' || iso_moment[13] != ':' ||
      !two_digits(iso_moment, 11, h) || !two_digits(iso_moment, 14, m) || h > 23 || m > 59)
    return {};
  // The double modulo keeps the result within 0 to 1439 for any offset sign. For example, 20:30
  // UTC in Tashkent gives 1230 + 300 = 1530, and 1530 % 1440 = 90, which prints as "01:30".
  const int local =
      ((h * 60 + m + static_cast<int>(offset_or_refuse(zone).count())) % 1440 + 1440) % 1440;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", local / 60, local % 60);
  return buf;
}

}  // namespace tulpor::api
