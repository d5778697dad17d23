/*
 * Gives the ranges that birth dates and working dates must fall in, and checks a day against one.
 * Birth dates run from 1900-01-01 to today, and working days from 2000-01-01 to five years ahead.
 * The overloads without arguments take today in kDefaultTimeZone rather than the clinic's own
 * zone. day_fault returns the message for a bad day, and checked_day throws it as a 422.
 */
#include "api/clinic/day_window.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "api/clinic/clinic_day.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api {

namespace {

constexpr const char* kEarliestBirthDate = "1900-01-01";
constexpr const char* kEarliestWorkingDay = "2000-01-01";
constexpr std::chrono::years kWorkingYearsAhead{5};

std::string ymd_text(std::chrono::year_month_day date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buf;
}

}  // namespace

DayWindow birth_date_window(const std::string& today) {
  return {kEarliestBirthDate, today};
}

DayWindow birth_date_window() {
  return birth_date_window(local_date(kDefaultTimeZone, std::chrono::system_clock::now()));
}

DayWindow working_day_window(const std::string& today) {
  const auto date = parse_ymd(today);
  if (!date)
    throw std::invalid_argument("today is not a YYYY-MM-DD date");
  auto last = *date + kWorkingYearsAhead;
  // When the day does not exist five years on, it is replaced by the last day of that February.
  if (!last.ok())  // 29 February of a leap year, five years on
    last = last.year() / last.month() / std::chrono::last;
  return {kEarliestWorkingDay, ymd_text(last)};
}

DayWindow working_day_window() {
  return working_day_window(local_date(kDefaultTimeZone, std::chrono::system_clock::now()));
}

std::optional<std::string> day_fault(std::string_view text, const DayWindow& window) {
  if (!parse_ymd(text))
    return tulpor::validation::rule_message("calendar_day");
  // "YYYY-MM-DD" texts sort as their days do.
  if (text < window.first || text > window.last) {
    // "{from}" is 6 characters and "{to}" is 4, which are the lengths that replace swaps out for
    // the window's ends.
    std::string message = tulpor::validation::rule_message("day_range");
    message.replace(message.find("{from}"), 6, window.first);
    message.replace(message.find("{to}"), 4, window.last);
    return message;
  }
  return std::nullopt;
}

std::string checked_day(std::string_view text, const DayWindow& window, const char* field) {
  if (auto fault = day_fault(text, window))
    throw tulpor::http::ApiError::validation({{field, {*fault}}}, *fault);
  return std::string(text);
}

}  // namespace tulpor::api
