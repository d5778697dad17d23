#pragma once
// A queue entry as the clinic API shows it: the row with its doctor {id, full_name} and patient
// {id, full_name}, read in serving order (priority descending, then the day's sequence number).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::queues {

struct DayFilter {
  std::string date;  // the clinic's calendar day, "YYYY-MM-DD"
  std::optional<std::string> status;
  std::optional<std::string> doctor_id;
  std::optional<std::int64_t> limit;  // none: every entry of the day
};

// The entry `id` of the clinic; nullopt when the clinic has no such entry.
std::optional<nlohmann::json> load_entry(tulpor::db::Connection& c, const std::string& clinic_id,
                                         const std::string& id);

// The clinic's entries of the day that pass the filter, in serving order.
nlohmann::json list_entries(tulpor::db::Connection& c, const std::string& clinic_id,
                            const DayFilter& filter);

// The clinic's entries of the day still in line: waiting, called or serving.
std::int64_t count_in_line(tulpor::db::Connection& c, const std::string& clinic_id,
                           const std::string& date);

}  // namespace tulpor::api::queues
