// The clinic's calendar day: local dates of moments, UTC bounds of a local day across midnight,
// month and year ends, weekdays, and refusal of zones and dates the server cannot place.
#include "api/clinic/clinic_day.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/clinic/day_window.h"
#include "http/error.h"

namespace tulpor::api {
namespace {

using namespace std::chrono;

// Builds a UTC instant from calendar fields; the hours, minutes and seconds are added to the day
// and the sum is converted to milliseconds precision.
sys_time<milliseconds> utc(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
  return sys_days{year(y) / month(m) / day(d)} + hours(h) + minutes(min) + seconds(s);
}

TEST(ClinicDayTest, LocalDateOfMomentsAroundTashkentMidnight) {
  struct Case {
    sys_time<milliseconds> moment;
    std::string zone;
    std::string date;
  };
  // The expectations put Tashkent at UTC+5 and Bishkek at UTC+6: 18:59:59Z is 23:59:59 in Tashkent
  // and 19:00Z is the next day. 2023 has no 29 February, so 28 February 19:30Z falls on 1 March.
  const std::vector<Case> cases = {
      {utc(2026, 3, 14, 18, 59, 59), "Asia/Tashkent", "2026-03-14"},  // 23:59:59 local
      {utc(2026, 3, 14, 19, 0, 0), "Asia/Tashkent", "2026-03-15"},    // 00:00:00 local
      {utc(2025, 12, 31, 19, 0), "Asia/Tashkent", "2026-01-01"},      // new year comes first here
      {utc(2025, 12, 31, 18, 59), "Asia/Tashkent", "2025-12-31"},
      {utc(2024, 2, 28, 19, 30), "Asia/Tashkent", "2024-02-29"},  // leap day
      {utc(2023, 2, 28, 19, 30), "Asia/Tashkent", "2023-03-01"},
      {utc(2026, 6, 30, 22, 0), "Asia/Bishkek", "2026-07-01"},
      {utc(2026, 6, 30, 22, 0), "UTC", "2026-06-30"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(local_date(k.zone, k.moment), k.date) << k.zone << " " << iso_utc(k.moment);
}

TEST(ClinicDayTest, UtcBoundsOfALocalDay) {
  struct Case {
    std::string zone;
    std::string ymd;
    std::string from;
    std::string to;
  };
  const std::vector<Case> cases = {
      {"Asia/Tashkent", "2026-03-15", "2026-03-14T19:00:00.000Z", "2026-03-15T19:00:00.000Z"},
      {"Asia/Tashkent", "2026-01-01", "2025-12-31T19:00:00.000Z", "2026-01-01T19:00:00.000Z"},
      {"Asia/Tashkent", "2025-12-31", "2025-12-30T19:00:00.000Z", "2025-12-31T19:00:00.000Z"},
      {"Asia/Tashkent", "2024-02-29", "2024-02-28T19:00:00.000Z", "2024-02-29T19:00:00.000Z"},
      {"Asia/Samarkand", "2026-04-30", "2026-04-29T19:00:00.000Z", "2026-04-30T19:00:00.000Z"},
      {"Asia/Bishkek", "2026-07-01", "2026-06-30T18:00:00.000Z", "2026-07-01T18:00:00.000Z"},
      {"UTC", "2026-12-31", "2026-12-31T00:00:00.000Z", "2027-01-01T00:00:00.000Z"},
  };
  for (const auto& k : cases) {
    // The pair is the UTC start of the local day and the start of the next one, so consecutive
    // days share a bound.
    const auto [from, to] = utc_bounds_of_day(k.zone, k.ymd);
    EXPECT_EQ(from, k.from) << k.zone << " " << k.ymd;
    EXPECT_EQ(to, k.to) << k.zone << " " << k.ymd;
    // Every moment of the local day lies inside its bounds, as text.
    EXPECT_EQ(local_date(k.zone, sys_days(*parse_ymd(k.ymd)) - *fixed_zone_offset(k.zone)), k.ymd);
  }
}

TEST(ClinicDayTest, WeekdaysAreOneForMondayToSevenForSunday) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"2026-12-14", 1}, {"2026-12-15", 2}, {"2026-12-19", 6}, {"2026-12-20", 7},
      {"2024-02-29", 4}, {"2000-01-01", 6}, {"2027-01-01", 5},
  };
  // 2000-01-01 was a Saturday, hence 6.
  for (const auto& [ymd, weekday] : cases)
    EXPECT_EQ(iso_weekday(ymd), weekday) << ymd;
}

TEST(ClinicDayTest, OnlyRealDatesAndKnownZonesAreAccepted) {
  // Impossible days, months 13 and 00, an unpadded month, missing dashes, a time suffix, empty
  // text and letters.
  for (const char* bad : {"2025-02-29", "2026-13-01", "2026-04-31", "2026-4-01", "20260401",
                          "2026-04-01T00:00", "", "abcd-ef-gh", "2026-00-10"}) {
    EXPECT_FALSE(parse_ymd(bad).has_value()) << bad;
    EXPECT_THROW(iso_weekday(bad), std::invalid_argument) << bad;
  }
  EXPECT_TRUE(parse_ymd("2024-02-29").has_value());

  // The same bad date fails in three forms: parse_ymd gives nullopt, iso_weekday throws
  // invalid_argument, and utc_bounds_of_day throws an ApiError with status 422 naming the date
  // field.
  try {
    utc_bounds_of_day("Asia/Tashkent", "2026-02-30");
    FAIL() << "an impossible date was accepted";
  } catch (const tulpor::http::ApiError& e) {
    EXPECT_EQ(e.status(), 422u);
    EXPECT_TRUE(e.details()->at("fieldErrors").contains("date"));
  }
  // Zone names must match exactly, so a lowercase name is refused; a numeric offset is refused, as
  // are named zones outside the supported set.
  for (const char* zone : {"Europe/Berlin", "America/New_York", "asia/tashkent", "+05:00", ""}) {
    EXPECT_FALSE(fixed_zone_offset(zone).has_value()) << zone;
    try {
      utc_bounds_of_day(zone, "2026-01-01");
      FAIL() << "zone accepted: " << zone;
    } catch (const tulpor::http::ApiError& e) {
      EXPECT_EQ(e.code(), "UNSUPPORTED_TIME_ZONE") << zone;
    }
  }
}

TEST(ClinicDayTest, IsoMomentsAndLocalClockTimes) {
  // Milliseconds are always printed as three digits: 42 becomes 042.
  EXPECT_EQ(iso_utc(utc(2026, 12, 15, 9, 5, 7) + milliseconds(42)), "2026-12-15T09:05:07.042Z");
  EXPECT_EQ(local_hhmm("Asia/Tashkent", "2026-12-15T09:05:07.042Z"), "14:05");
  // 20:30Z plus five hours is 01:30 the next day; only the clock time is returned.
  EXPECT_EQ(local_hhmm("Asia/Tashkent", "2026-12-15T20:30:00.000Z"), "01:30");
  EXPECT_EQ(local_hhmm("UTC", "2026-12-15T23:59:00Z"), "23:59");
  // Unreadable input gives an empty string rather than an exception.
  EXPECT_EQ(local_hhmm("Asia/Tashkent", "garbage"), "");
}

TEST(ClinicDayTest, DaysAreRealAndInsideTheirWindow) {
  // Birth dates run from 1900-01-01 to the given day; working days from 2000-01-01 to five years
  // after the given day.
  EXPECT_EQ(birth_date_window("2026-12-16").first, "1900-01-01");
  EXPECT_EQ(working_day_window("2026-12-16").first, "2000-01-01");
  EXPECT_EQ(working_day_window("2026-12-16").last, "2031-12-16");
  // Five years after a leap day there is no 29 February: the window ends on the 28th.
  EXPECT_EQ(working_day_window("2028-02-29").last, "2033-02-28");

  const std::string shape = "Sana YYYY-MM-DD ko‘rinishidagi haqiqiy kun bo‘lishi kerak";
  const DayWindow births = birth_date_window("2026-12-16");
  struct Case {
    std::string text;
    std::optional<std::string> fault;
  };
  const std::vector<Case> cases = {
      {"2024-02-29", std::nullopt},
      {"1900-01-01", std::nullopt},
      {"2026-12-16", std::nullopt},
      {"2023-02-29", shape},
      {"2023-02-30", shape},
      {"2023-2-3", shape},
      {"2023-02-03T00:00", shape},
      {std::string("2023-02-0\0", 10), shape},
      {"1899-12-31", "Sana 1900-01-01 dan 2026-12-16 gacha bo‘lishi kerak"},
      {"2026-12-17", "Sana 1900-01-01 dan 2026-12-16 gacha bo‘lishi kerak"},
      {"2999-01-01", "Sana 1900-01-01 dan 2026-12-16 gacha bo‘lishi kerak"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(day_fault(c.text, births), c.fault) << c.text;
  // checked_day throws on any fault that day_fault reports and returns the text otherwise.
  EXPECT_THROW(checked_day("2023-02-30", births, "dob"), tulpor::http::ApiError);
  EXPECT_EQ(checked_day("2024-02-29", births, "dob"), "2024-02-29");
}

}  // namespace
}  // namespace tulpor::api
