// Visits booked ahead against the real binary: booking with the service's snapshots, listing by
// the clinic's days and by doctor, cancelling only what is still scheduled, refused bodies, and
// one clinic never seeing another's visits.
#include <gtest/gtest.h>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// The suite's shared fixture: one patient, one priced service and two doctors, made once on the
// demo clinic and used by every test below. Each test books on its own dates, so the day listings
// in one test stay apart from the visits of another.
class AppointmentsTest : public DemoClinicTest {
 protected:
  // The base class's setup runs first because make_patient and `as` need the clinic it starts. A
  // failed ASSERT here leaves the later members empty.
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    patient_ = make_patient(*clinic_, "Zarina Qodirova");
    // The name, price and duration given here are what the booking test later reads back as the
    // visit's snapshots: 80000 and 45.
    const auto service = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                            {{"name_i18n", {{"uz-Latn", "Kardiolog ko‘rigi"}}},
                             {"price_uzs", 80000},
                             {"duration_min", 45}});
    ASSERT_EQ(service.status, 201u) << service.body;
    service_ = service.body["id"];
    // Two doctors are needed. The first takes most visits, and the second shows that the doctor
    // filter drops a visit that is not the first doctor's.
    const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
    ASSERT_GE(doctors.body.size(), 2u) << doctors.body;
    doctor_ = doctors.body[0]["id"];
    other_doctor_ = doctors.body[1]["id"];
  }
  // Books as the receptionist with the fixture's patient and service. EXPECT rather than ASSERT,
  // so a refused booking is reported and its body is still returned for the caller's checks to
  // fail on.
  static json book(const std::string& doctor, const std::string& when) {
    const auto r = as("receptionist", verb::post, "/api/v1/appointments",
                      {{"patient_id", patient_},
                       {"doctor_id", doctor},
                       {"service_id", service_},
                       {"scheduled_at", when}});
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body;
  }
  // The ids of the listed visits in the order the server sends them, so the comparisons below also
  // check the order. `query` is appended as given, its "?" included.
  static std::vector<std::string> ids(const std::string& query) {
    const auto r = as("receptionist", verb::get, "/api/v1/appointments" + query);
    EXPECT_EQ(r.status, 200u) << r.body;
    std::vector<std::string> out;
    for (const auto& a : r.body)
      out.push_back(a["id"]);
    return out;
  }

  // Filled by SetUpTestSuite and shared by all three tests.
  static inline std::string patient_, service_, doctor_, other_doctor_;
};

TEST_F(AppointmentsTest, BookedVisitsAreListedByTheClinicsDaysAndDoctor) {
  // 23:30 UTC on 1 March is 04:30 on 2 March in Tashkent: a visit of the clinic's 2 March.
  const auto late = book(doctor_, "2030-03-01T23:30:00Z");
  // The accepted time comes back in UTC with milliseconds added.
  EXPECT_EQ(late["scheduled_at"], "2030-03-01T23:30:00.000Z");
  EXPECT_EQ(late["status"], "scheduled");
  EXPECT_EQ(late["service_name_snapshot"], "Kardiolog ko‘rigi");
  EXPECT_EQ(late["service_price_snapshot"], 80000);
  EXPECT_EQ(late["duration_min"], 45);
  EXPECT_EQ(late["doctor"]["id"], doctor_);
  // The offset is converted: 10:00 at +05:00 is 05:00 UTC, still 2 March for the clinic.
  const auto other = book(other_doctor_, "2030-03-02T10:00+05:00");
  EXPECT_EQ(other["scheduled_at"], "2030-03-02T05:00:00.000Z");
  const auto next = book(doctor_, "2030-03-03T09:00:00Z");

  // 1 March holds nothing, because the 23:30 UTC visit belongs to the clinic's 2 March.
  EXPECT_EQ(ids("?from=2030-03-01&to=2030-03-01"), std::vector<std::string>{});
  // Both 2 March visits in time order: `late` at 04:30 local comes before `other` at 10:00 local.
  EXPECT_EQ(ids("?from=2030-03-02&to=2030-03-02"),
            (std::vector<std::string>{late["id"], other["id"]}));
  // The two-day window with the first doctor's filter: `other` is dropped and `next` on 3 March is
  // kept.
  EXPECT_EQ(ids("?from=2030-03-02&to=2030-03-03&doctor=" + doctor_),
            (std::vector<std::string>{late["id"], next["id"]}));
  EXPECT_EQ(ids("?from=2030-03-03"), std::vector<std::string>{next["id"]});

  // Another clinic sees none of them.
  const std::string owner = clinic_->found_clinic("boshqa@example.uz", "boshqa-klinika");
  // The founder's own token is passed straight to `call`, bypassing the demo roles. The window
  // covers every visit booked above.
  const auto foreign =
      call(port(), verb::get, "/api/v1/appointments?from=2030-03-01&to=2030-03-05", nullptr, owner);
  EXPECT_EQ(foreign.status, 200u) << foreign.body;
  EXPECT_EQ(foreign.body, json::array());
  // A cancel from the other clinic gets 404, the same answer as for an id that names no visit at
  // all further down.
  EXPECT_EQ(call(port(), verb::delete_, "/api/v1/appointments/" + late["id"].get<std::string>(),
                 nullptr, owner)
                .status,
            404u);
}

TEST_F(AppointmentsTest, OnlyAScheduledVisitIsCancelled) {
  const auto visit = book(doctor_, "2030-04-01T09:00:00Z");
  const std::string path = "/api/v1/appointments/" + visit["id"].get<std::string>();
  const auto removed = as("receptionist", verb::delete_, path);
  ASSERT_EQ(removed.status, 200u) << removed.body;
  // A cancel answers with `ok` and the visit's id.
  EXPECT_EQ(removed.body, (json{{"ok", true}, {"appointment_id", visit["id"]}}));
  // A second cancel of the same visit is a conflict, because its status is no longer scheduled.
  const auto again = as("receptionist", verb::delete_, path);
  EXPECT_EQ(again.status, 409u) << again.body;
  EXPECT_EQ(again.body["error"]["code"], "APPOINTMENT_NOT_PENDING");
  // The cancelled visit stays in the list: its status is changed and canceled_at is set, and no
  // row is removed.
  const auto listed = as("receptionist", verb::get, "/api/v1/appointments?from=2030-04-01");
  ASSERT_EQ(listed.body.size(), 1u);
  EXPECT_EQ(listed.body[0]["status"], "canceled");
  EXPECT_TRUE(listed.body[0]["canceled_at"].is_string());

  // A visit taken in at the desk (checked in, in the queue) is not cancelled here.
  const auto op = make_operator(*clinic_, "Gulnora Ahmedova", "1357");
  // The checkout below is made only after a cashier's shift has been opened with the operator's
  // PIN.
  ASSERT_EQ(as("cashier", verb::post, "/api/v1/shifts/open", {{"operator_id", op}, {"pin", "1357"}})
                .status,
            201u);
  // A checkout with no items that puts the patient in the queue creates a visit whose id is in the
  // reply. That visit is not in the scheduled state, so cancelling it is refused with 409.
  const auto checkout = as("receptionist", verb::post, "/api/v1/reception/checkout",
                           {{"patient", {{"id", patient_}}},
                            {"doctor_id", doctor_},
                            {"items", json::array()},
                            {"payment_method", "cash"},
                            {"add_to_queue", true}});
  ASSERT_EQ(checkout.status, 201u) << checkout.body;
  EXPECT_EQ(as("receptionist", verb::delete_,
               "/api/v1/appointments/" + checkout.body["appointment_id"].get<std::string>())
                .status,
            409u);
  // An id of the right form that names no visit is 404, not a validation error.
  EXPECT_EQ(
      as("receptionist", verb::delete_, "/api/v1/appointments/00000000-0000-4000-8000-000000000000")
          .status,
      404u);
  // A role without the visit rights may neither read nor cancel.
  EXPECT_EQ(as("pharmacist", verb::get, "/api/v1/appointments").status, 403u);
  // The pharmacist is refused even on the path of a real visit.
  EXPECT_EQ(as("pharmacist", verb::delete_, path).status, 403u);
}

// Each refused booking is a 422 whose error.details.fieldErrors contains the field at fault.
TEST_F(AppointmentsTest, RefusedBookingsNameTheirFields) {
  struct Case {
    json body;
    std::string field;
  };
  // In order: no patient; no time; a space instead of "T"; 30 February; a time without a zone;
  // then an unknown patient, doctor and service; and a zero duration.
  const std::vector<Case> cases = {
      {{{"scheduled_at", "2030-03-01T09:00:00Z"}}, "patient_id"},
      {{{"patient_id", patient_}}, "scheduled_at"},
      {{{"patient_id", patient_}, {"scheduled_at", "2030-03-01 09:00"}}, "scheduled_at"},
      {{{"patient_id", patient_}, {"scheduled_at", "2030-02-30T09:00:00Z"}}, "scheduled_at"},
      {{{"patient_id", patient_}, {"scheduled_at", "2030-03-01T09:00:00"}}, "scheduled_at"},
      {{{"patient_id", "00000000-0000-4000-8000-000000000000"},
        {"scheduled_at", "2030-03-01T09:00:00Z"}},
       "patient_id"},
      {{{"patient_id", patient_},
        {"scheduled_at", "2030-03-01T09:00:00Z"},
        {"doctor_id", "00000000-0000-4000-8000-000000000000"}},
       "doctor_id"},
      {{{"patient_id", patient_},
        {"scheduled_at", "2030-03-01T09:00:00Z"},
        {"service_id", "00000000-0000-4000-8000-000000000000"}},
       "service_id"},
      {{{"patient_id", patient_}, {"scheduled_at", "2030-03-01T09:00:00Z"}, {"duration_min", 0}},
       "duration_min"},
  };
  for (const auto& c : cases) {
    const auto r = as("receptionist", verb::post, "/api/v1/appointments", c.body);
    EXPECT_EQ(r.status, 422u) << c.body << r.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.field)) << c.body << r.body;
  }
  // Refused list queries: a date without zero padding, `from` after `to`, and a window of a whole
  // year.
  for (const std::string query :
       {"?from=2030-3-1", "?from=2030-03-05&to=2030-03-01", "?from=2030-01-01&to=2030-12-31"}) {
    EXPECT_EQ(as("receptionist", verb::get, "/api/v1/appointments" + query).status, 422u) << query;
  }
}

}  // namespace
}  // namespace tulpor::testing::clinic
