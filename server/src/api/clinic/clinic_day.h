#pragma once
// The clinic's calendar day. A "day" of the clinic (today's shifts, a day report) is a day of the
// clinic's time zone, never the server machine's or UTC's.
//
// The standard library of our compiler has no time-zone database, so the zones are a small table
// of zones with one fixed offset and no daylight saving for the dates a clinic works with (see
// docs/shift-operators.md); any other zone is refused with 422 UNSUPPORTED_TIME_ZONE.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api {

inline constexpr const char* kDefaultTimeZone = "Asia/Tashkent";

// The fixed offset of `zone` from UTC; nullopt for a zone outside the table.
std::optional<std::chrono::minutes> fixed_zone_offset(std::string_view zone);

// The clinic's `timezone` setting (the default zone when the clinic has none).
std::string clinic_time_zone(tulpor::db::Connection& c, const std::string& clinic_id);

// "YYYY-MM-DD" of `moment` in `zone`; throws ApiError 422 for an unknown zone.
std::string local_date(const std::string& zone, std::chrono::system_clock::time_point moment);
// Today in the clinic's zone.
std::string clinic_today(tulpor::db::Connection& c, const std::string& clinic_id);

// The ISO UTC moments ("YYYY-MM-DDTHH:MM:SS.000Z") of 00:00:00 of `ymd` in `zone` and of the next
// day's 00:00:00: a moment belongs to the day when first <= moment < second. Throws ApiError 422
// for an unknown zone or a text that is not a real calendar date.
std::pair<std::string, std::string> utc_bounds_of_day(const std::string& zone,
                                                      const std::string& ymd);

// The calendar date of strict "YYYY-MM-DD" text; nullopt for anything else (2025-02-30 too).
std::optional<std::chrono::year_month_day> parse_ymd(std::string_view text);
// 1 = Monday ... 7 = Sunday of a date; throws std::invalid_argument for a text parse_ymd refuses.
int iso_weekday(const std::string& ymd);

// ISO-8601 UTC text with milliseconds, the form of every time stamp the server stores.
std::string iso_utc(std::chrono::system_clock::time_point moment);
// "HH:MM" in `zone` of an ISO UTC moment as iso_utc writes it; empty for text it cannot read.
std::string local_hhmm(const std::string& zone, std::string_view iso_moment);

}  // namespace tulpor::api
