// Doctors' referrals against the real binary: the state machine as a table, the joined rows,
// the list's filters, refused bodies, who may do what, and one clinic never seeing or moving
// another's referrals.
#include <gtest/gtest.h>

#include <set>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Every route of this group hangs off this prefix: the list is a GET on it, creation a POST, and
// each move a PATCH on kBase/<id>/<action>.
constexpr const char* kBase = "/api/v1/referrals";

// All tests share one patient, the first row of three catalog entities and a second clinic, so
// referrals pile up on the same patient; checks against that patient's list look for a specific id
// rather than counting rows.
class ReferralsTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    // Runs first because make_patient dereferences clinic_ and the calls below go through as().
    DemoClinicTest::SetUpTestSuite();
    patient_ = make_patient(*clinic_, "Sardor Qodirov");
    service_ = first_row("services");
    diagnostic_ = first_row("diagnostic-types");
    lab_ = first_row("lab-tests");
    // Used later as the last argument to call(), in place of a role, to act as that second clinic.
    other_ = clinic_->found_clinic("owner@gamma.test", "gamma-ref");
  }
  // Asks the catalog for one row as the owner and returns it; at(0) throws when that entity has no
  // rows, which fails the whole suite's setup.
  static json first_row(const std::string& entity) {
    const auto r = as("clinic_owner", verb::get, "/api/v1/catalog/" + entity + "?pageSize=1");
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body["items"].at(0);
  }
  // Posts a minimal service referral for the shared patient as `role`. Keys in `extra` are merged
  // in by update, so a given patient_id or referral_kind replaces the default.
  static json refer(const json& extra = json::object(), const std::string& role = "doctor") {
    json body = {{"patient_id", patient_}, {"referral_kind", "service"}};
    body.update(extra);
    const auto r = as(role, verb::post, kBase, body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body;
  }
  // `action` is receive, complete or cancel. The body stays null unless a cancel reason is sent,
  // and the receptionist acts unless another role is named.
  static Reply move(const std::string& id, const std::string& action,
                    const std::string& role = "receptionist", const json& body = nullptr) {
    return as(role, verb::patch, std::string(kBase) + "/" + id + "/" + action, body);
  }
  // The referral's status as the clinic's list shows it.
  static std::string status_of(const std::string& id) {
    // Reads up to 500 of the shared patient's referrals. An id not among them yields the empty
    // string, so the comparison fails instead of passing silently.
    const auto r =
        as("receptionist", verb::get, std::string(kBase) + "?limit=500&patient_id=" + patient_);
    for (const auto& row : r.body)
      if (row["id"] == id)
        return row["status"];
    return "";
  }
  // A set, so list order does not matter here; `query` must start with '?' because it is appended
  // straight to kBase.
  static std::set<std::string> ids_of(const std::string& query) {
    const auto r = as("receptionist", verb::get, std::string(kBase) + query);
    EXPECT_EQ(r.status, 200u) << r.body;
    std::set<std::string> out;
    for (const auto& row : r.body)
      out.insert(row["id"].get<std::string>());
    return out;
  }

  // The patient that every default referral names.
  static inline std::string patient_;
  static inline json service_;
  static inline json diagnostic_;
  static inline json lab_;
  // The second clinic's credential, as returned by found_clinic.
  static inline std::string other_;
};

TEST_F(ReferralsTest, CreatedReferralCarriesTheJoinedRows) {
  // A diagnostic referral that also names a service. The reply joins each target row, and lab
  // stays null because no lab test was given.
  const json made = refer({{"referral_kind", "diagnostic"},
                           {"target_diagnostic_type_id", diagnostic_["id"]},
                           {"target_service_id", service_["id"]},
                           {"clinical_indication", "Qorin og‘rig‘i"}});
  EXPECT_EQ(made["status"], "pending");
  EXPECT_EQ(made["urgency"], "routine");
  EXPECT_EQ(made["referral_kind"], "diagnostic");
  EXPECT_EQ(made["clinical_indication"], "Qorin og‘rig‘i");
  EXPECT_EQ(made["doctor_id"], clinic_->user_id("doctor"));
  EXPECT_EQ(made["created_by"], clinic_->user_id("doctor"));
  // The patient has no phone, so the join carries phone as null rather than leaving the key out.
  EXPECT_EQ(made["patient"],
            json({{"id", patient_}, {"full_name", "Sardor Qodirov"}, {"phone", nullptr}}));
  EXPECT_EQ(made["doctor"],
            json({{"id", clinic_->user_id("doctor")}, {"full_name", "Demo Shifokor"}}));
  EXPECT_EQ(made["diagnostic"], json({{"id", diagnostic_["id"]},
                                      {"name", diagnostic_["name"]},
                                      {"price_uzs", diagnostic_["price_uzs"]}}));
  EXPECT_EQ(made["service"]["price_uzs"], service_["price_uzs"]);
  EXPECT_TRUE(made["lab"].is_null());

  // The list serves the same row.
  const auto listed =
      as("receptionist", verb::get,
         std::string(kBase) + "?patient_id=" + patient_.c_str() + "&kind=diagnostic");
  ASSERT_EQ(listed.status, 200u);
  bool found = false;
  // The whole listed row must equal the POST reply, so list and create have to serialize a
  // referral identically.
  for (const auto& row : listed.body)
    if (row["id"] == made["id"]) {
      EXPECT_EQ(row, made);
      found = true;
    }
  EXPECT_TRUE(found);
}

TEST_F(ReferralsTest, StateMachine) {
  // How to bring a fresh referral into each status.
  const auto in_status = [&](const std::string& status) {
    const std::string id = refer()["id"];
    if (status == "received" || status == "billed" || status == "completed") {
      EXPECT_EQ(move(id, "receive").status, 200u);
    }
    if (status == "billed")  // the checkout's mark; no route of this group sets it
      execute(clinic_->data_dir(),
              "UPDATE referrals SET status = 'billed' WHERE id = '" + id + "'");
    if (status == "completed") {
      EXPECT_EQ(move(id, "complete").status, 200u);
    }
    if (status == "canceled") {
      EXPECT_EQ(move(id, "cancel").status, 200u);
    }
    return id;
  };
  struct Case {
    const char* from;
    const char* action;
    const char* expected;  // the new status, or nullptr: refused with 409
  };
  // Five statuses times three actions gives fifteen cases, covering every pair. Only five moves
  // are allowed: pending to received or canceled, received to completed or canceled, and billed to
  // completed; every other pair must be refused.
  const std::vector<Case> cases = {
      {"pending", "receive", "received"},    {"pending", "complete", nullptr},
      {"pending", "cancel", "canceled"},     {"received", "receive", nullptr},
      {"received", "complete", "completed"}, {"received", "cancel", "canceled"},
      {"billed", "receive", nullptr},        {"billed", "complete", "completed"},
      {"billed", "cancel", nullptr},         {"completed", "receive", nullptr},
      {"completed", "complete", nullptr},    {"completed", "cancel", nullptr},
      {"canceled", "receive", nullptr},      {"canceled", "complete", nullptr},
      {"canceled", "cancel", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -" + c.action + "->");
    const std::string id = in_status(c.from);
    const auto r = move(id, c.action);
    // The status is read back through the list rather than taken from the PATCH reply, so the
    // check also proves a refused move left the stored status alone.
    const std::string now_status = status_of(id);
    if (c.expected) {
      EXPECT_EQ(r.status, 200u) << r.body;
      EXPECT_EQ(r.body["status"], c.expected);
      EXPECT_EQ(now_status, c.expected);
    } else {
      EXPECT_EQ(r.status, 409u) << r.body;
      EXPECT_EQ(r.body["error"]["code"], "INVALID_STATE");
      // rfind at position 0 tests only the message's prefix, leaving the reason after it free.
      EXPECT_EQ(r.body["error"]["message"].get<std::string>().rfind("Yo‘llanmani ", 0), 0u)
          << r.body;
      EXPECT_EQ(now_status, c.from) << "a refused move changes nothing";
    }
  }
}

TEST_F(ReferralsTest, RefusalMessagesReadWell) {
  const std::string id = refer()["id"];
  EXPECT_EQ(move(id, "complete").body["error"]["message"],
            "Yo‘llanmani yakunlab bo‘lmaydi: u hali qabul qilinmagan");
  // The reason sent with the cancel must come back as cancel_reason on the canceled list, with
  // canceled_at set.
  ASSERT_EQ(move(id, "cancel", "doctor", {{"reason", "Bemor rad etdi"}}).status, 200u);
  EXPECT_EQ(move(id, "receive").body["error"]["message"],
            "Yo‘llanmani qabul qilib bo‘lmaydi: u bekor qilingan");
  const auto canceled = as("receptionist", verb::get, std::string(kBase) + "?status=canceled");
  bool found = false;
  for (const auto& row : canceled.body)
    if (row["id"] == id) {
      EXPECT_EQ(row["cancel_reason"], "Bemor rad etdi");
      EXPECT_TRUE(row["canceled_at"].is_string());
      found = true;
    }
  EXPECT_TRUE(found);
}

TEST_F(ReferralsTest, ListFilters) {
  // A fresh patient, so listing by this patient returns exactly the three referrals made here.
  const std::string second = make_patient(*clinic_, "Gulnora Tosheva");
  const auto doctors = as("receptionist", verb::get, "/api/v1/doctors").body;
  // The second doctor the list returns is used as the target; at(1) throws if fewer than two
  // doctors exist.
  const std::string cardiologist = doctors.at(1)["id"];
  const std::string a = refer({{"patient_id", second},
                               {"referral_kind", "lab"},
                               {"target_lab_test_id", lab_["id"]},
                               {"urgency", "stat"}})["id"];
  const std::string b = refer({{"patient_id", second},
                               {"target_doctor_id", cardiologist},
                               {"target_specialty", "Kardiolog"}})["id"];
  // Made by the lab technician, so its doctor_id is the technician's. It is then received, so it
  // is the only one of the three that leaves pending.
  const std::string c =
      refer({{"patient_id", second}, {"referral_kind", "lab"}}, "lab_technician")["id"];
  ASSERT_EQ(move(c, "receive").status, 200u);

  const std::string p = "?patient_id=" + second;
  EXPECT_EQ(ids_of(p), (std::set<std::string>{a, b, c}));
  EXPECT_EQ(ids_of(p + "&kind=lab"), (std::set<std::string>{a, c}));
  EXPECT_EQ(ids_of(p + "&status=pending"), (std::set<std::string>{a, b}));
  EXPECT_EQ(ids_of(p + "&doctor_id=" + clinic_->user_id("lab_technician")),
            (std::set<std::string>{c}));
  EXPECT_EQ(ids_of(p + "&target_doctor_id=" + cardiologist), (std::set<std::string>{b}));
  // The specialty was stored as "Kardiolog" and is found with "kardiolog", so this filter ignores
  // case for that value.
  EXPECT_EQ(ids_of(p + "&specialty=kardiolog"), (std::set<std::string>{b}));
  // Filters combine: pending alone gives a and b, and b is the only one of those with the default
  // service kind.
  EXPECT_EQ(ids_of(p + "&status=pending&kind=service"), (std::set<std::string>{b}));

  // Newest first, and bounded.
  const auto rows = as("receptionist", verb::get, std::string(kBase) + p).body;
  ASSERT_EQ(rows.size(), 3u);
  // Newest first: c was created last and a first.
  EXPECT_EQ(rows[0]["id"], c);
  EXPECT_EQ(rows[2]["id"], a);
  // limit=1 keeps only the newest row.
  EXPECT_EQ(ids_of(p + "&limit=1"), (std::set<std::string>{c}));

  // An unknown status or kind, a zero limit and a non-numeric limit are all refused with 422
  // rather than ignored.
  for (const char* bad : {"?status=open", "?kind=xray", "?limit=0", "?limit=abc"}) {
    const auto r = as("receptionist", verb::get, std::string(kBase) + bad);
    EXPECT_EQ(r.status, 422u) << bad;
  }
}

TEST_F(ReferralsTest, RefusedBodies) {
  const std::string archived = make_patient(*clinic_, "Arxiv Bemor");
  // The patient is deleted first, so the archived case below proves that deleted patients cannot
  // be referred.
  ASSERT_EQ(as("clinic_owner", verb::delete_, "/api/v1/patients/" + archived).status, 204u);
  // Each case changes one field of an otherwise valid body, and that exact field must be named in
  // fieldErrors.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"patient_id", nullptr}}, "patient_id"},
      {{{"patient_id", "not-a-uuid"}}, "patient_id"},
      {{{"patient_id", "11111111-2222-4333-8444-555555555555"}}, "patient_id"},
      {{{"patient_id", archived}}, "patient_id"},
      {{{"referral_kind", "xray"}}, "referral_kind"},
      {{{"urgency", "asap"}}, "urgency"},
      {{{"target_specialty", std::string(65, 'a')}}, "target_specialty"},
      {{{"clinical_indication", std::string(2001, 'a')}}, "clinical_indication"},
      // A lab test is not a service; ids must name rows of the right catalog entity.
      {{{"target_service_id", lab_["id"]}}, "target_service_id"},
      {{{"target_lab_test_id", service_["id"]}}, "target_lab_test_id"},
      {{{"target_doctor_id", clinic_->user_id("nurse")}}, "target_doctor_id"},
  };
  for (const auto& [change, field] : cases) {
    json body = {{"patient_id", patient_}, {"referral_kind", "service"}};
    body.update(change);
    const auto r = as("doctor", verb::post, kBase, body);
    EXPECT_EQ(r.status, 422u) << body;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR");
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(field)) << r.body;
  }
  // A JSON array in place of an object is refused as a whole.
  EXPECT_EQ(as("doctor", verb::post, kBase, json::array()).status, 422u);
  // The cancel reason must be a string; a number is a validation error, not a move.
  EXPECT_EQ(move(refer()["id"], "cancel", "doctor", {{"reason", 5}}).status, 422u);
}

TEST_F(ReferralsTest, WhoMayDoWhat) {
  // Doctors and the laboratory write referrals; the front desk does not.
  EXPECT_EQ(as("receptionist", verb::post, kBase,
               {{"patient_id", patient_}, {"referral_kind", "service"}})
                .status,
            403u);
  // The laboratory refers in a doctor's name when it gives one, else in its own.
  const json named = refer({{"doctor_id", clinic_->user_id("doctor")}}, "lab_technician");
  EXPECT_EQ(named["doctor_id"], clinic_->user_id("doctor"));
  EXPECT_EQ(named["created_by"], clinic_->user_id("lab_technician"));
  EXPECT_EQ(refer(json::object(), "lab_technician")["doctor_id"],
            clinic_->user_id("lab_technician"));
  // A doctor always refers in their own name.
  EXPECT_EQ(refer({{"doctor_id", clinic_->user_id("lab_technician")}})["doctor_id"],
            clinic_->user_id("doctor"));

  const std::string id = refer()["id"];
  // Receiving is refused to the nurse and the laboratory but allowed to the cashier; completing is
  // then allowed to the doctor.
  EXPECT_EQ(move(id, "receive", "nurse").status, 403u);
  EXPECT_EQ(move(id, "receive", "lab_technician").status, 403u);
  EXPECT_EQ(move(id, "receive", "cashier").status, 200u);
  EXPECT_EQ(move(id, "complete", "doctor").status, 200u);
  EXPECT_EQ(as("staff", verb::get, kBase).status, 200u);  // every role holds patients.view
}

TEST_F(ReferralsTest, ClinicsNeverSeeOrMoveEachOthersReferrals) {
  const std::string id = refer()["id"];
  // Empty for the other clinic even though a referral was just made in this one.
  const auto list = call(port(), verb::get, kBase, nullptr, other_);
  ASSERT_EQ(list.status, 200u);
  EXPECT_TRUE(list.body.empty()) << list.body;
  for (const char* action : {"receive", "complete", "cancel"}) {
    // 404 rather than 403, so the other clinic cannot even learn that the id exists.
    const auto r =
        call(port(), verb::patch, std::string(kBase) + "/" + id + "/" + action, nullptr, other_);
    EXPECT_EQ(r.status, 404u) << action;
  }
  // The other clinic names this clinic's patient and service. Both ids are refused as field
  // errors, as if the rows did not exist.
  const auto made = call(port(), verb::post, kBase,
                         {{"patient_id", patient_},
                          {"referral_kind", "service"},
                          {"target_service_id", service_["id"]}},
                         other_);
  EXPECT_EQ(made.status, 422u);
  EXPECT_TRUE(made.body["error"]["details"]["fieldErrors"].contains("patient_id"));
  EXPECT_TRUE(made.body["error"]["details"]["fieldErrors"].contains("target_service_id"));
  // Still pending after the other clinic's attempts, so receiving it here succeeds.
  EXPECT_EQ(move(id, "receive").status, 200u) << "untouched by the other clinic";
}

}  // namespace
}  // namespace tulpor::testing::clinic
