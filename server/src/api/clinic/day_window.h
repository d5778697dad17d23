#pragma once
// Every day a request names ("YYYY-MM-DD": a birth date, an appointment day, a report's range, a
// schedule day) is read here: a real calendar day (2024-02-29 is one, 2023-02-30 is not) within
// a window of its kind, else 422 naming the field.
//
//   birth dates   1900-01-01 .. today (the clinic's today)
//   working days  2000-01-01 .. today + 5 years (appointments, schedules, reports, holidays)

#include <optional>
#include <string>
#include <string_view>

namespace tulpor::api {

struct DayWindow {
  std::string first;  // "YYYY-MM-DD", both ends included
  std::string last;
};

DayWindow birth_date_window(const std::string& today);
// Birth dates up to today in the default zone, for a reader without the clinic's own.
DayWindow birth_date_window();
DayWindow working_day_window(const std::string& today);
// The working days seen from today in the default zone: the window's ends are years apart, so
// the clinic's own zone changes nothing that matters.
DayWindow working_day_window();

// nullopt when `text` is a real day inside `window`; else the Uzbek message of the fault.
std::optional<std::string> day_fault(std::string_view text, const DayWindow& window);
// `text` when it is a real day inside `window`; throws ApiError 422 naming `field` otherwise.
std::string checked_day(std::string_view text, const DayWindow& window, const char* field);

}  // namespace tulpor::api
