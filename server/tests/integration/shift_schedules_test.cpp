// Shift schedules against the real binary: create, update, archive; the schedules of a day by
// weekday, a night shift belonging to the day it starts, the clinic's today; assignments added
// once however often they are asked for, removed, and only of the clinic's own operators; bad
// bodies and dates; permissions. Another clinic's schedules: route_tables_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "demo_clinic.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Fixture for the shift schedule tests; seeded_ holds the ids of the schedules already listed
// before any test runs, so list sizes and day lists can be checked against what each test adds
// itself.
class ShiftSchedulesTest : public DemoClinicTest {
 protected:
  // Runs once for the suite, after the base fixture's own suite setup. It records the ids the
  // cashier sees in the default list. The default list leaves archived schedules out, so seeded_
  // holds only the schedules that were active then.
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    for (const auto& s : as("cashier", verb::get, "/api/v1/shift-schedules").body)
      seeded_.insert(s["id"].get<std::string>());
  }
  // Creates a schedule as clinic_admin with the same text under both locales and returns its id.
  // It uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
  // returning void. A failed create yields "" through value("id", "").
  static std::string schedule(const std::string& name, const std::string& start,
                              const std::string& end, const json& days) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/shift-schedules",
                      {{"name_i18n", {{"uz-Latn", name}, {"ru", name}}},
                       {"start_time", start},
                       {"end_time", end},
                       {"days_of_week", days}});
    // Checked with EXPECT so the helper can still return; a failure leaves the id empty, and the
    // later calls that use it fail visibly.
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  // Creates a shift operator with a fixed PIN and color and returns its id, or "" on failure. The
  // color sent here is the one the Tuesday check later expects back in the operator object.
  static std::string operator_named(const std::string& name) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/shift-operators",
                      {{"full_name", name}, {"pin", "1234"}, {"color", "#16a34a"}});
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  // The Uzbek names of the schedules of a day (the demo clinic's own left out), in order.
  static std::vector<std::string> day(const std::string& query) {
    // The query is appended as it stands, so it must be empty or start with "?". An empty query
    // asks for the clinic's today.
    const auto r = as("cashier", verb::get, "/api/v1/shift-schedules/for-date" + query);
    EXPECT_EQ(r.status, 200u) << query << " " << r.body;
    std::vector<std::string> out;
    // Keeps the server's order and skips any schedule whose id was recorded in seeded_. Only the
    // uz-Latn names are returned.
    for (const auto& s : r.body)
      if (!seeded_.contains(s["id"]))
        out.push_back(s["name_i18n"]["uz-Latn"]);
    return out;
  }

  // Static because SetUpTestSuite is static; it is shared by every test of the suite.
  static std::set<std::string> seeded_;
};
// Out-of-class definition required for a non-inline static data member.
std::set<std::string> ShiftSchedulesTest::seeded_;

TEST_F(ShiftSchedulesTest, CreateUpdateArchive) {
  // The body checks normalisation. The name has padding, the start time has no seconds, the days
  // are unsorted with a duplicate, and a foreign clinic_id is sent.
  const auto made = as("clinic_owner", verb::post, "/api/v1/shift-schedules",
                       {{"name_i18n", {{"uz-Latn", " Ertalabki smena "}, {"ru", "Утренняя смена"}}},
                        {"code", "AM"},
                        {"color", "#2563eb"},
                        {"start_time", "08:00"},
                        {"end_time", "14:00:00"},
                        {"days_of_week", {5, 1, 3, 1}},
                        {"clinic_id", "another"}});
  // ASSERT because the id is used by every later request in this test.
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string id = made.body["id"];
  EXPECT_EQ(made.body["name_i18n"],
            (json{{"uz-Latn", "Ertalabki smena"}, {"ru", "Утренняя смена"}}));
  EXPECT_EQ(made.body["code"], "AM");
  EXPECT_EQ(made.body["start_time"], "08:00:00");
  EXPECT_EQ(made.body["end_time"], "14:00:00");
  // Days come back sorted and deduplicated: {5, 1, 3, 1} becomes {1, 3, 5}.
  EXPECT_EQ(made.body["days_of_week"], (json{1, 3, 5}));

  // A partial update. A null code clears it, fields left out keep their values (start time and
  // name are checked below), and days_of_week replaces the whole list.
  const auto changed = as("clinic_owner", verb::patch, "/api/v1/shift-schedules/" + id,
                          {{"code", nullptr}, {"end_time", "13:30:00"}, {"days_of_week", {7}}});
  ASSERT_EQ(changed.status, 200u) << changed.body;
  EXPECT_EQ(changed.body["code"], nullptr);
  EXPECT_EQ(changed.body["end_time"], "13:30:00");
  EXPECT_EQ(changed.body["start_time"], "08:00:00");
  EXPECT_EQ(changed.body["days_of_week"], (json{7}));
  EXPECT_EQ(changed.body["name_i18n"]["uz-Latn"], "Ertalabki smena");

  const auto listed = as("receptionist", verb::get, "/api/v1/shift-schedules");
  ASSERT_EQ(listed.status, 200u);
  // Exactly one schedule more than the recorded ones: the one made above.
  EXPECT_EQ(listed.body.size(), seeded_.size() + 1);

  // Deleting archives. The default list drops the schedule, while includeArchived=true still
  // counts it.
  EXPECT_EQ(as("clinic_owner", verb::delete_, "/api/v1/shift-schedules/" + id).status, 204u);
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shift-schedules").body.size(), seeded_.size());
  const auto archived = as("cashier", verb::get, "/api/v1/shift-schedules?includeArchived=true");
  ASSERT_EQ(archived.body.size(), seeded_.size() + 1);
  // An archived schedule can be neither deleted again nor updated; both answer 404.
  EXPECT_EQ(as("clinic_owner", verb::delete_, "/api/v1/shift-schedules/" + id).status, 404u);
  EXPECT_EQ(
      as("clinic_owner", verb::patch, "/api/v1/shift-schedules/" + id, {{"code", "X"}}).status,
      404u);
  // 2026-12-20 is a Sunday, matching the schedule's day 7, yet the archived schedule is absent.
  EXPECT_EQ(day("?date=2026-12-20"), std::vector<std::string>{});
}

TEST_F(ShiftSchedulesTest, TheSchedulesOfADayFollowWeekdaysAndNightShiftsBelongToTheirStart) {
  // Days are numbered 1 (Monday) to 7 (Sunday), as the cases below show: 2026-12-14 is a Monday
  // and matches only {1..5}.
  schedule("Ish kunlari", "08:00:00", "14:00:00", {1, 2, 3, 4, 5});
  schedule("Dam olish", "09:00:00", "15:00:00", {6, 7});
  // Ends before it starts (20:00 to 08:00), so it runs overnight; it is listed only for Tuesday,
  // the day it starts.
  const std::string night = schedule("Seshanba tuni", "20:00:00", "08:00:00", {2});
  schedule("Kechki", "14:00:00", "20:00:00", {2, 3});

  struct Case {
    std::string date;
    std::vector<std::string> names;
  };
  // Expected names are in start-time order. For Tuesday that is 08:00 "Ish kunlari", 14:00
  // "Kechki", then 20:00 "Seshanba tuni", not the order of creation.
  const std::vector<Case> cases = {
      {"2026-12-14", {"Ish kunlari"}},                             // Monday
      {"2026-12-15", {"Ish kunlari", "Kechki", "Seshanba tuni"}},  // Tuesday
      {"2026-12-16", {"Ish kunlari", "Kechki"}},  // Wednesday: Tuesday's night is not here
      {"2026-12-19", {"Dam olish"}},              // Saturday
      {"2026-12-20", {"Dam olish"}},              // Sunday
      {"2027-01-01", {"Ish kunlari"}},            // a Friday in the next year
  };
  // The date is streamed on failure so the failing case is named.
  for (const auto& k : cases)
    EXPECT_EQ(day("?date=" + k.date), k.names) << k.date;

  // Without a date: the clinic's today (Tashkent, UTC+5), unless the day turned meanwhile.
  const auto today = [] {
    // system_clock counts from the UTC epoch, so adding five hours gives Tashkent wall time. For
    // example, 20:30 UTC on the 14th is 01:30 on the 15th, so the floored day gives "...-15".
    const auto local = std::chrono::system_clock::now() + std::chrono::hours(5);
    const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(local)};
    // "YYYY-MM-DD" is 10 characters plus the terminator; 16 leaves room.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return std::string(buf);
  };
  // Today is sampled before and after the request. If the two differ, midnight passed during the
  // call, and the comparison is skipped rather than failed.
  const std::string before = today();
  const auto plain = day("");
  if (before == today()) {
    EXPECT_EQ(plain, day("?date=" + before));
  }

  // The answer's shape, with the active operators of each schedule only.
  const std::string active = operator_named("Malika Yusupova");
  const std::string inactive = operator_named("Otabek Saidov");
  const std::string archived = operator_named("Rustam Olimov");
  for (const auto& id : {active, inactive, archived})
    ASSERT_EQ(as("clinic_admin", verb::post, "/api/v1/shift-schedules/" + night + "/assignments",
                 {{"operator_id", id}})
                  .status,
              201u);
  // The results of the deactivation and deletion are not checked; their effect is tested through
  // the Tuesday answer.
  as("clinic_admin", verb::patch, "/api/v1/shift-operators/" + inactive, {{"is_active", false}});
  as("clinic_admin", verb::delete_, "/api/v1/shift-operators/" + archived);
  const auto tuesday =
      as("receptionist", verb::get, "/api/v1/shift-schedules/for-date?date=2026-12-15");
  ASSERT_EQ(tuesday.status, 200u);
  // Points into tuesday.body, so it stays valid only while tuesday lives.
  const json* found = nullptr;
  for (const auto& s : tuesday.body)
    if (s["id"] == night)
      found = &s;
  ASSERT_NE(found, nullptr) << tuesday.body;
  EXPECT_EQ((*found)["start_time"], "20:00:00");
  EXPECT_EQ((*found)["end_time"], "08:00:00");
  EXPECT_EQ((*found)["name_i18n"]["ru"], "Seshanba tuni");
  // One operator left out of the three assigned: the inactive and deleted ones are filtered.
  ASSERT_EQ((*found)["operators"].size(), 1u) << *found;
  // The operator object carries id, full_name, role and color. The role "cashier" comes back
  // although operator_named sends none.
  EXPECT_EQ((*found)["operators"][0]["operator"], (json{{"id", active},
                                                        {"full_name", "Malika Yusupova"},
                                                        {"role", "cashier"},
                                                        {"color", "#16a34a"}}));

  // Three malformed dates: February never has a 30th, the second uses day-first order with dots,
  // and the third carries a time. Each must be refused as a field error on "date".
  for (const char* bad : {"?date=2026-02-30", "?date=15.12.2026", "?date=2026-12-15T00:00"}) {
    const auto r = as("cashier", verb::get, std::string("/api/v1/shift-schedules/for-date") + bad);
    EXPECT_EQ(r.status, 422u) << bad;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains("date")) << bad;
  }
}

TEST_F(ShiftSchedulesTest, AssignmentsAreAddedOnceAndRemoved) {
  // Times without seconds are accepted; the days cover the whole week.
  const std::string id = schedule("Kunduzgi", "08:00", "20:00", {1, 2, 3, 4, 5, 6, 7});
  const std::string path = "/api/v1/shift-schedules/" + id + "/assignments";
  const std::string op = operator_named("Gulnora Sobirova");

  // The first assignment is created with 201, and is_primary defaults to false when omitted.
  const auto first = as("clinic_admin", verb::post, path, {{"operator_id", op}});
  ASSERT_EQ(first.status, 201u) << first.body;
  EXPECT_EQ(first.body["operator_id"], op);
  EXPECT_EQ(first.body["is_primary"], false);
  // Posting the same operator again returns 200 with the same assignment id. It updates is_primary
  // instead of adding a row; the list below holds one entry.
  const auto again =
      as("clinic_admin", verb::post, path, {{"operator_id", op}, {"is_primary", true}});
  ASSERT_EQ(again.status, 200u) << again.body;
  EXPECT_EQ(again.body["id"], first.body["id"]);
  EXPECT_EQ(again.body["is_primary"], true);

  const auto list = as("cashier", verb::get, path);
  ASSERT_EQ(list.status, 200u);
  ASSERT_EQ(list.body.size(), 1u) << list.body;
  EXPECT_EQ(list.body[0]["operator"]["full_name"], "Gulnora Sobirova");
  EXPECT_EQ(list.body[0]["is_primary"], true);

  // An operator deleted right away, used below as an assignee that must be refused.
  const std::string gone = operator_named("Arxiv Navbatchi");
  as("clinic_admin", verb::delete_, "/api/v1/shift-operators/" + gone);
  struct Case {
    std::string target;
    json body;
    unsigned status;
  };
  // A deleted operator, an unknown operator, a missing operator_id and a non-boolean is_primary
  // all give 422. An unknown schedule gives 404.
  const std::vector<Case> refused = {
      {path, {{"operator_id", gone}}, 422},
      {path, {{"operator_id", "no-such-operator"}}, 422},
      {path, json::object(), 422},
      {path, {{"operator_id", op}, {"is_primary", "yes"}}, 422},
      {"/api/v1/shift-schedules/no-such/assignments", {{"operator_id", op}}, 404},
  };
  for (const auto& k : refused)
    EXPECT_EQ(as("clinic_admin", verb::post, k.target, k.body).status, k.status) << k.body;
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shift-schedules/no-such/assignments").status, 404u);

  // Assignments are removed by their own id, under a path that does not name the schedule.
  const std::string removal =
      "/api/v1/shift-schedules/assignments/" + first.body["id"].get<std::string>();
  // The second delete finds nothing and answers 404.
  EXPECT_EQ(as("clinic_admin", verb::delete_, removal).status, 204u);
  EXPECT_EQ(as("clinic_admin", verb::delete_, removal).status, 404u);
  // The schedule is left with an empty assignment list, not a missing one.
  EXPECT_EQ(as("cashier", verb::get, path).body, json::array());
  // The schedule itself is untouched by removing an assignment.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shift-schedules").body.size(), seeded_.size() + 1);
}

TEST_F(ShiftSchedulesTest, BadBodiesNameTheirFields) {
  // A minimal valid body. Each case below alters exactly one key, so exactly one field error is
  // expected.
  const json good = {{"name_i18n", {{"uz-Latn", "Ertalabki"}}},
                     {"start_time", "08:00"},
                     {"end_time", "14:00"},
                     {"days_of_week", {1}}};
  struct Case {
    std::string key;
    json value;  // null: the key left out
  };
  // Covered: name_i18n must be an object with a non-blank uz-Latn string, and ru alone is not
  // enough. Times need two-digit hours within range. days_of_week must be a non-empty array of 1
  // to 7. color and code have their own format and type.
  const std::vector<Case> cases = {
      {"name_i18n", nullptr},
      {"name_i18n", {{"ru", "Утро"}}},
      {"name_i18n", {{"uz-Latn", "  "}}},
      {"name_i18n", "Ertalabki"},
      {"name_i18n", {{"uz-Latn", 5}}},
      {"start_time", nullptr},
      {"start_time", "25:00"},
      {"end_time", "8:00"},
      {"end_time", "08:60:00"},
      {"days_of_week", json::array()},
      {"days_of_week", {0, 1}},
      {"days_of_week", {8}},
      {"days_of_week", "1,2"},
      {"color", "red"},
      {"code", 12},
  };
  // A snapshot including archived schedules, compared at the end to prove that no refused body
  // created anything.
  const auto before = as("cashier", verb::get, "/api/v1/shift-schedules?includeArchived=true").body;
  for (const auto& k : cases) {
    json body = good;
    // A null value means the key is removed, so these cases cannot send an explicit JSON null.
    if (k.value.is_null())
      body.erase(k.key);
    else
      body[k.key] = k.value;
    const auto r = as("clinic_admin", verb::post, "/api/v1/shift-schedules", body);
    EXPECT_EQ(r.status, 422u) << body;
    const auto& fields = r.body["error"]["details"]["fieldErrors"];
    EXPECT_TRUE(fields.contains(k.key)) << r.body;
    // Only the altered field is reported, so one bad key does not mask or drag in others.
    EXPECT_EQ(fields.size(), 1u) << r.body;
  }
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shift-schedules?includeArchived=true").body, before);
}

TEST_F(ShiftSchedulesTest, DesksReadAdministratorsWrite) {
  // The schedule and the assignment are made by clinic_admin; the assignment's status is not
  // checked, and its id builds the removal path.
  const std::string id = schedule("Kechki", "14:00", "20:00", {1, 2, 3});
  const std::string op = operator_named("Shahnoza Qosimova");
  const auto assigned = as("clinic_admin", verb::post,
                           "/api/v1/shift-schedules/" + id + "/assignments", {{"operator_id", op}});
  const std::string removal =
      "/api/v1/shift-schedules/assignments/" + assigned.body["id"].get<std::string>();
  struct Case {
    std::string role;
    verb method;
    std::string target;
    json body;
    unsigned status;
  };
  const json body = {{"name_i18n", {{"uz-Latn", "X"}}},
                     {"start_time", "08:00"},
                     {"end_time", "09:00"},
                     {"days_of_week", {1}}};
  // Receptionist and cashier are refused every write, and the doctor is refused even the day's
  // list. Receptionist and cashier may read.
  const std::vector<Case> cases = {
      {"receptionist", verb::post, "/api/v1/shift-schedules", body, 403},
      {"cashier", verb::patch, "/api/v1/shift-schedules/" + id, {{"code", "X"}}, 403},
      {"receptionist", verb::delete_, "/api/v1/shift-schedules/" + id, nullptr, 403},
      {"receptionist",
       verb::post,
       "/api/v1/shift-schedules/" + id + "/assignments",
       {{"operator_id", op}},
       403},
      {"cashier", verb::delete_, removal, nullptr, 403},
      {"doctor", verb::get, "/api/v1/shift-schedules/for-date", nullptr, 403},
      {"receptionist", verb::get, "/api/v1/shift-schedules/for-date", nullptr, 200},
      {"cashier", verb::get, "/api/v1/shift-schedules/" + id + "/assignments", nullptr, 200},
  };
  for (const auto& k : cases) {
    const auto r = as(k.role, k.method, k.target, k.body);
    EXPECT_EQ(r.status, k.status) << k.role << " " << k.target << " " << r.body;
  }
  // The assignment survives the cashier's refused delete.
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/shift-schedules/" + id + "/assignments").body.size(),
            1u);
}

}  // namespace
}  // namespace tulpor::testing::clinic
