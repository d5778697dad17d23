// Nurse duty rows and the staff list against the real binary: one row per nurse, floor and
// weekday (saving the triple again replaces it), only nurses of the caller's clinic, bad rows
// refused, removal, permissions, and clinics kept apart.
#include <gtest/gtest.h>

#include "demo_clinic.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Adds one helper to the demo clinic fixture: `rows` reads the duty list with the nurse's token, a
// role that the permissions test below shows may read it.
class NurseSchedulesTest : public DemoClinicTest {
 protected:
  // This uses `EXPECT_EQ` rather than `ASSERT_EQ` because GoogleTest's fatal assertions only
  // compile in functions returning void. On a failed read it returns whatever body came back.
  static json rows() {
    const auto r = as("nurse", verb::get, "/api/v1/nurse/schedules");
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
};

// The second save names the same nurse, floor and weekday as the first but is sent by another
// role. It must update the first row in place, not add a row.
TEST_F(NurseSchedulesTest, SavingTheSameNurseFloorAndDayTwiceKeepsOneRowWithTheLaterTimes) {
  const std::string nurse = clinic_->user_id("nurse");
  const auto first = as("clinic_admin", verb::post, "/api/v1/nurse/schedules",
                        {{"nurse_id", nurse},
                         {"floor", 2},
                         {"day_of_week", 1},
                         {"start_time", "08:00"},
                         {"end_time", "20:00"},
                         {"is_active", true}});
  // This is fatal so that later uses of `first.body["id"]` never read a failed reply.
  ASSERT_EQ(first.status, 200u) << first.body;
  const auto second = as("clinic_owner", verb::post, "/api/v1/nurse/schedules",
                         {{"nurse_id", nurse},
                          {"floor", 2},
                          {"day_of_week", 1},
                          {"start_time", "09:30"},
                          {"end_time", "21:00:00"},
                          {"is_active", false}});
  ASSERT_EQ(second.status, 200u) << second.body;
  // The same id coming back is what shows that the save replaced the row rather than inserting a
  // second one.
  EXPECT_EQ(second.body["id"], first.body["id"]);
  // This third save sends only the three required fields. Its reply is not checked here; the list
  // below shows what it stored.
  as("clinic_admin", verb::post, "/api/v1/nurse/schedules",
     {{"nurse_id", nurse}, {"floor", 1}, {"day_of_week", 0}});

  const json list = rows();
  // Two rows: the replaced floor-2 row and the new floor-1 row.
  ASSERT_EQ(list.size(), 2u) << list;
  // Floors ascending.
  EXPECT_EQ(list[0]["floor"], 1);
  EXPECT_EQ(list[0]["day_of_week"], 0);
  // The floor-1 row gave no times or flag, so these three values are the ones the server fills in
  // for omitted fields.
  EXPECT_EQ(list[0]["start_time"], "08:00");
  EXPECT_EQ(list[0]["end_time"], "20:00");
  EXPECT_EQ(list[0]["is_active"], true);
  EXPECT_EQ(list[1]["id"], first.body["id"]);
  EXPECT_EQ(list[1]["start_time"], "09:30");
  // "21:00:00" was sent and "21:00" is read back, so stored times come back with minutes only.
  EXPECT_EQ(list[1]["end_time"], "21:00");
  EXPECT_EQ(list[1]["is_active"], false);
  EXPECT_EQ(list[1]["nurse_id"], nurse);
  // Each row carries the nurse's id, full name and role next to the bare `nurse_id`.
  EXPECT_EQ(list[1]["nurse"],
            (json{{"id", nurse}, {"full_name", "Demo Hamshira"}, {"role", "nurse"}}));

  // A row is removed with a PATCH to its `/delete` address, not with the DELETE verb.
  const std::string removal =
      "/api/v1/nurse/schedules/" + first.body["id"].get<std::string>() + "/delete";
  const auto removed = as("clinic_admin", verb::patch, removal, json::object());
  ASSERT_EQ(removed.status, 200u);
  EXPECT_EQ(removed.body, (json{{"ok", true}}));
  // Removing the same row a second time is 404.
  EXPECT_EQ(as("clinic_admin", verb::patch, removal, json::object()).status, 404u);
  // Only the floor-1 row is left.
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(NurseSchedulesTest, OnlyNursesOfTheClinicAndSoundRowsAreSaved) {
  const std::string nurse = clinic_->user_id("nurse");
  // This founds a second clinic and keeps its owner's bearer token for the `call`s below.
  const std::string beta = clinic_->found_clinic("owner@nurse-beta.uz", "nurse-beta");
  // This reads the other clinic's owner id so that one case can name a user of another clinic as
  // the nurse.
  const auto beta_me = call(port(), verb::get, "/auth/v1/user", nullptr, beta);
  ASSERT_EQ(beta_me.status, 200u) << beta_me.body;
  struct Case {
    json body;
    std::string field;
  };
  // Each body must be refused with 422 and name the given field. The cases cover a doctor, another
  // clinic's user, an unknown id and a missing id; floor 0, a string floor and a missing floor;
  // weekdays 7 and -1; a one-digit hour; "24:00"; and a non-boolean flag.
  const std::vector<Case> cases = {
      {{{"nurse_id", clinic_->user_id("doctor")}, {"floor", 1}, {"day_of_week", 1}}, "nurse_id"},
      {{{"nurse_id", beta_me.body["id"]}, {"floor", 1}, {"day_of_week", 1}}, "nurse_id"},
      {{{"nurse_id", "no-such-user"}, {"floor", 1}, {"day_of_week", 1}}, "nurse_id"},
      {{{"floor", 1}, {"day_of_week", 1}}, "nurse_id"},
      {{{"nurse_id", nurse}, {"floor", 0}, {"day_of_week", 1}}, "floor"},
      {{{"nurse_id", nurse}, {"floor", "2"}, {"day_of_week", 1}}, "floor"},
      {{{"nurse_id", nurse}, {"day_of_week", 1}}, "floor"},
      {{{"nurse_id", nurse}, {"floor", 1}, {"day_of_week", 7}}, "day_of_week"},
      {{{"nurse_id", nurse}, {"floor", 1}, {"day_of_week", -1}}, "day_of_week"},
      {{{"nurse_id", nurse}, {"floor", 1}, {"day_of_week", 1}, {"start_time", "8:00"}},
       "start_time"},
      {{{"nurse_id", nurse}, {"floor", 1}, {"day_of_week", 1}, {"end_time", "24:00"}}, "end_time"},
      {{{"nurse_id", nurse}, {"floor", 1}, {"day_of_week", 1}, {"is_active", "ha"}}, "is_active"},
  };
  for (const auto& k : cases) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/nurse/schedules", k.body);
    EXPECT_EQ(r.status, 422u) << k.body;
    // Errors are keyed by field name under `error.details.fieldErrors`.
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(k.field)) << r.body;
  }
  // None of the refused bodies left a row behind.
  EXPECT_EQ(rows(), json::array());

  // The other clinic can neither see nor remove ours, nor use our nurse.
  const auto ours = as("clinic_admin", verb::post, "/api/v1/nurse/schedules",
                       {{"nurse_id", nurse}, {"floor", 3}, {"day_of_week", 5}});
  ASSERT_EQ(ours.status, 200u);
  EXPECT_EQ(call(port(), verb::get, "/api/v1/nurse/schedules", nullptr, beta).body, json::array());
  // Removing our row with the other clinic's token answers 404, the same as an unknown id.
  EXPECT_EQ(call(port(), verb::patch,
                 "/api/v1/nurse/schedules/" + ours.body["id"].get<std::string>() + "/delete",
                 json::object(), beta)
                .status,
            404u);
  // The other clinic cannot put our nurse on its own duty list. This is refused like any nurse who
  // is not theirs.
  EXPECT_EQ(call(port(), verb::post, "/api/v1/nurse/schedules",
                 {{"nurse_id", nurse}, {"floor", 3}, {"day_of_week", 5}}, beta)
                .status,
            422u);
  // Our row is still there after the other clinic's attempts.
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(NurseSchedulesTest, PermissionsOfDutyRowsAndTheStaffList) {
  const json row = {{"nurse_id", clinic_->user_id("nurse")}, {"floor", 1}, {"day_of_week", 2}};
  struct Case {
    std::string role;
    verb method;
    std::string target;
    json body;
    unsigned status;
  };
  // The doctor's removal names the id "x" and still gets 403, so the permission check comes before
  // any lookup of the row.
  const std::vector<Case> cases = {
      {"receptionist", verb::post, "/api/v1/nurse/schedules", row, 403},
      {"nurse", verb::post, "/api/v1/nurse/schedules", row, 403},
      {"doctor", verb::patch, "/api/v1/nurse/schedules/x/delete", json::object(), 403},
      {"cashier", verb::get, "/api/v1/nurse/schedules", nullptr, 403},
      {"nurse", verb::get, "/api/v1/nurse/schedules", nullptr, 200},
      {"nurse", verb::get, "/api/v1/staff", nullptr, 403},
      {"receptionist", verb::get, "/api/v1/staff", nullptr, 403},
      {"clinic_admin", verb::get, "/api/v1/staff", nullptr, 200},
  };
  for (const auto& k : cases) {
    const auto r = as(k.role, k.method, k.target, k.body);
    EXPECT_EQ(r.status, k.status) << k.role << " " << k.target << " " << r.body;
  }
}

// The whole list must have one entry per account with an e-mail in the demo accounts file.
TEST_F(NurseSchedulesTest, TheStaffListShowsTheClinicsMembersOnly) {
  const auto all = as("clinic_owner", verb::get, "/api/v1/staff");
  ASSERT_EQ(all.status, 200u);
  std::size_t accounts = 0;
  for (const auto& entry : clinic_->accounts_file())
    accounts += entry.contains("email") ? 1 : 0;
  ASSERT_EQ(all.body.size(), accounts) << all.body;
  // The serialized list is searched as a whole, so no field anywhere may carry the word password
  // or an Argon2 hash string.
  const std::string text = all.body.dump();
  EXPECT_EQ(text.find("password"), std::string::npos);
  EXPECT_EQ(text.find("$argon2"), std::string::npos);

  // The `role` query filters the list. The demo clinic has exactly one nurse.
  const auto nurses = as("clinic_owner", verb::get, "/api/v1/staff?role=nurse");
  ASSERT_EQ(nurses.body.size(), 1u);
  const auto& n = nurses.body[0];
  EXPECT_EQ(n["id"], clinic_->user_id("nurse"));
  EXPECT_EQ(n["full_name"], "Demo Hamshira");
  EXPECT_EQ(n["role"], "nurse");
  EXPECT_EQ(n["email"], "nurse@demo.tulpor.uz");
  EXPECT_EQ(n["is_active"], true);

  // A newly founded clinic's list holds only its owner, not the demo clinic's members.
  const std::string beta = clinic_->found_clinic("owner@staff-beta.uz", "staff-beta");
  const auto theirs = call(port(), verb::get, "/api/v1/staff", nullptr, beta);
  ASSERT_EQ(theirs.status, 200u);
  ASSERT_EQ(theirs.body.size(), 1u) << theirs.body;
  EXPECT_EQ(theirs.body[0]["email"], "owner@staff-beta.uz");
  EXPECT_EQ(theirs.body[0]["role"], "clinic_owner");
}

}  // namespace
}  // namespace tulpor::testing::clinic
