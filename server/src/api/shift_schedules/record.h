#pragma once
// A shift schedule's row as the clinic API shows it, the checks of its body and its writes; the
// operators assigned to schedules; and the schedules that hold on a calendar day. Every function is
// scoped by the caller's clinic.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::shift_schedules {

// The clinic's schedules by start time, then name; archived ones only when asked.
nlohmann::json list_schedules(tulpor::db::Connection& c, const std::string& clinic_id,
                              bool include_archived);
// The unarchived schedule `id`, or nullopt.
std::optional<nlohmann::json> load_schedule(tulpor::db::Connection& c, const std::string& clinic_id,
                                            const std::string& id);

struct ScheduleFields {
  std::optional<nlohmann::json> name_i18n;          // object of locale → name
  std::optional<std::optional<std::string>> code;   // inner nullopt: clear
  std::optional<std::optional<std::string>> color;  // inner nullopt: clear
  std::optional<std::string> start_time;            // "HH:MM:SS"
  std::optional<std::string> end_time;
  std::optional<std::vector<int>> days_of_week;  // 1 = Monday ... 7 = Sunday, sorted, unique
};

// Reads and checks a schedule body (422 naming every bad field); creating requires the name, both
// times and the days. Times may be sent as "HH:MM" or "HH:MM:SS".
ScheduleFields parse_schedule_body(const nlohmann::json& body, bool creating);

std::string insert_schedule(tulpor::db::Connection& c, const std::string& clinic_id,
                            const ScheduleFields& fields);
// false when there is no unarchived schedule of that id.
bool update_schedule(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                     const ScheduleFields& fields);
bool archive_schedule(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& id);

// The schedules that hold on `ymd` ("YYYY-MM-DD"): unarchived ones whose days_of_week hold the
// date's weekday (a night shift belongs to the day it starts), by start time, each with its
// active operators: [{ id, name_i18n, code, color, start_time, end_time,
// operators: [{ operator: { id, full_name, role, color }, is_primary }] }].
nlohmann::json schedules_for_date(tulpor::db::Connection& c, const std::string& clinic_id,
                                  const std::string& ymd);

// The assignments of a schedule with their operators (archived operators too, marked by
// archived_at), primary first.
nlohmann::json list_assignments(tulpor::db::Connection& c, const std::string& clinic_id,
                                const std::string& schedule_id);
std::optional<nlohmann::json> load_assignment(tulpor::db::Connection& c,
                                              const std::string& clinic_id, const std::string& id);

struct AssignResult {
  std::string id;
  bool created = false;
};
// Assigns the operator to the schedule; assigning it again keeps the one row (its is_primary is
// set when given). Both must be unarchived rows of the clinic (checked by the caller).
AssignResult assign_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                             const std::string& schedule_id, const std::string& operator_id,
                             std::optional<bool> is_primary);
bool remove_assignment(tulpor::db::Connection& c, const std::string& clinic_id,
                       const std::string& id);

}  // namespace tulpor::api::shift_schedules
