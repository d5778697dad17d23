// The day's queue as the desks read it: the board by state and by doctor, the number still in
// line, and the filtered list.
#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>
#include <vector>

#include "api/clinic/clinic_day.h"
#include "api/clinic/day_window.h"
#include "api/middleware.h"
#include "api/queues/entry_record.h"
#include "api/queues/handlers.h"
#include "api/request_params.h"
#include "db/database.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::queues {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Both the default and the cap for limit on GET /queues.
constexpr std::int64_t kMaxListed = 500;

// The `date` of the query when given (422 unless a real "YYYY-MM-DD" date); nullopt: today.
std::optional<std::string> query_day(const RequestContext& ctx) {
  std::string date = query_text(ctx, "date");
  if (date.empty())
    return std::nullopt;
  return checked_day(date, working_day_window(), "date");
}

// A missing key and an empty value are treated alike: both mean no filter.
std::optional<std::string> query_optional(const RequestContext& ctx, const char* key) {
  std::string value = query_text(ctx, key);
  if (value.empty())
    return std::nullopt;
  return value;
}

// The doctor's name for ordering: ASCII letters without case, so "aliyev" sits by "Aliyev".
std::string name_key(const json& doctor) {
  // tolower works on single bytes, so only ASCII letters lose their case and bytes of other
  // letters stay as they are. A doctor that is not an object, or has no full_name, gets the empty
  // key and sorts first.
  std::string key = doctor.is_object() ? doctor.value("full_name", "") : "";
  for (auto& ch : key)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

// One group per doctor with entries (rows in serving order), by the doctor's name (the id breaks
// ties); the entries without a doctor last.
json by_doctor(const json& rows) {
  // key is the name used for sorting, id breaks ties between equal names, and value is the JSON
  // group that is returned.
  struct Group {
    std::string key;
    std::string id;
    json value;
  };
  std::vector<Group> groups;
  // Maps a doctor id to its slot in groups, so each row joins the group created at that doctor's
  // first row, and the rows keep serving order within each group.
  std::map<std::string, std::size_t> index;
  json unassigned = json::array();
  for (const auto& row : rows) {
    if (row["doctor_id"].is_null()) {
      unassigned.push_back(row);
      continue;
    }
    const std::string id = row["doctor_id"];
    // try_emplace inserts only the first time an id is seen; groups.size() at that moment is the
    // slot that the following push_back fills.
    auto [it, fresh] = index.try_emplace(id, groups.size());
    if (fresh)
      groups.push_back(
          {name_key(row["doctor"]), id,
           json{{"doctor_id", id}, {"doctor", row["doctor"]}, {"rows", json::array()}}});
    groups[it->second].value["rows"].push_back(row);
  }
  // Groups are sorted after they are filled. Example: "Aliyev" with id "a" and "aliyev" with id
  // "b" both get the key "aliyev", so id "a" comes first.
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return std::tie(a.key, a.id) < std::tie(b.key, b.id);
  });
  json out = json::array();
  for (auto& group : groups)
    out.push_back(std::move(group.value));
  // The group without a doctor is added only when it has rows, and always comes last.
  if (!unassigned.empty())
    out.push_back({{"doctor_id", nullptr}, {"doctor", nullptr}, {"rows", std::move(unassigned)}});
  return out;
}

}  // namespace

Response kanban(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const auto asked = query_day(ctx);
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    // Today's date is resolved inside the read, through clinic_today on the same connection.
    const std::string date = asked ? *asked : clinic_today(c, clinic);
    const json rows = list_entries(
        c, clinic,
        {.date = date, .status = std::nullopt, .doctor_id = std::nullopt, .limit = std::nullopt});
    // Every status in kStatuses gets a key even when it has no rows, so the board always shows
    // every column.
    json by_status = json::object();
    for (const auto status : kStatuses)
      by_status[std::string(status)] = json::array();
    for (const auto& row : rows)
      by_status[row["status"].get<std::string>()].push_back(row);
    return json{
        {"date", date}, {"by_status", std::move(by_status)}, {"by_doctor", by_doctor(rows)}};
  }));
}

Response count(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    // The count always covers today; a date query does not change it.
    return json{{"count", count_in_line(c, clinic, clinic_today(c, clinic))}};
  }));
}

Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const auto asked = query_day(ctx);
  const auto status = query_optional(ctx, "status");
  // The status is checked before the read opens: status=foo gets 422 and nothing is read.
  if (status && !is_status(*status))
    throw ApiError::validation({{"status", {tulpor::validation::rule_message("enum")}}});
  const auto doctor_id = query_optional(ctx, "doctor_id");
  // Unlike kanban, this route always passes a limit, so list_entries' unlimited case is not used
  // here.
  const std::int64_t limit = query_count(ctx, "limit", kMaxListed, kMaxListed);
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    return list_entries(c, clinic,
                        {.date = asked ? *asked : clinic_today(c, clinic),
                         .status = status,
                         .doctor_id = doctor_id,
                         .limit = limit});
  }));
}

}  // namespace tulpor::api::queues
