// The rights the server checks beyond "may call this route", against the real binary: a
// patient's protected fields (identity document, address, phones, e-mail) by role on every answer
// that carries them, and the phone search; other members' cash shifts; the membership read at
// each request, so role changes, per-member override maps, custom roles and deactivation count
// at the next request with the same token.
#include <gtest/gtest.h>

#include <set>

#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

constexpr const char* kPhone = "+998 90 765-43-21";

// The protected fields of the test patient, as the desk entered them.
const json kProtected = {{"phone", kPhone},           {"secondary_phone", "+998 71 200 30 40"},
                         {"email", "nodira@mail.uz"}, {"id_number", "AB1234567"},
                         {"id_type", "passport"},     {"address", "Navoiy ko'chasi 12"},
                         {"city", "Toshkent"},        {"region", "Toshkent viloyati"}};

const std::vector<std::string> kRoles = {
    "clinic_owner", "clinic_admin",   "doctor",      "receptionist", "cashier",
    "pharmacist",   "lab_technician", "radiologist", "nurse",        "staff"};

// Roles that see the protected fields by default: "patients.view_phi" or "patients.edit".
bool sees_by_default(const std::string& role) {
  return role == "clinic_owner" || role == "clinic_admin" || role == "doctor" ||
         role == "receptionist";
}

class RightsTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    duty_ = make_operator(*clinic_, "Gulnora Ahmedova", "2580");
    // An operator linked to the receptionist's account: a shift it works is the receptionist's.
    const auto linked = as("clinic_owner", verb::post, "/api/v1/shift-operators",
                           {{"full_name", "Feruza Olimova"},
                            {"pin", "3691"},
                            {"role", "receptionist"},
                            {"profile_id", clinic_->user_id("receptionist")}});
    ASSERT_EQ(linked.status, 201u) << linked.body;

    cashiers_ = open_and_close("cashier", duty_, "2580");
    receptionists_ = open_and_close("receptionist", duty_, "2580");
    linked_ = open_and_close("cashier", linked.body["id"].get<std::string>(), "3691");
    const auto open = as("receptionist", verb::post, "/api/v1/shifts/open",
                         {{"operator_id", duty_}, {"pin", "2580"}, {"opening_cash_uzs", 0}});
    ASSERT_EQ(open.status, 201u) << open.body;
    open_ = open.body["id"].get<std::string>();

    // A patient with every protected field, owing for a visit, with a referral.
    const auto service =
        as("clinic_admin", verb::post, "/api/v1/catalog/services",
           {{"name_i18n", {{"uz-Latn", "Terapevt ko'rigi"}}}, {"price_uzs", 50000}});
    ASSERT_EQ(service.status, 201u) << service.body;
    json patient = {{"first_name", "Nodira"},
                    {"last_name", "Rahimova"},
                    {"dob", "1988-04-12"},
                    {"gender", "female"}};
    patient.update(kProtected);
    const auto visit = as("receptionist", verb::post, "/api/v1/reception/checkout",
                          {{"patient", patient},
                           {"items",
                            {{{"service_id", service.body["id"]},
                              {"quantity", 1},
                              {"unit_price_uzs", 50000},
                              {"discount_uzs", 0}}}},
                           {"payment_method", "debt"},
                           {"paid_amount_uzs", 0},
                           {"debt_uzs", 50000}});
    ASSERT_EQ(visit.status, 201u) << visit.body;
    patient_ = visit.body["patient_id"].get<std::string>();
    const auto referral = as("doctor", verb::post, "/api/v1/referrals",
                             {{"patient_id", patient_}, {"referral_kind", "service"}});
    ASSERT_EQ(referral.status, 201u) << referral.body;
  }

  static std::string open_and_close(const std::string& role, const std::string& op,
                                    const std::string& pin) {
    const auto opened = as(role, verb::post, "/api/v1/shifts/open",
                           {{"operator_id", op}, {"pin", pin}, {"opening_cash_uzs", 0}});
    EXPECT_EQ(opened.status, 201u) << opened.body;
    const std::string id = opened.body.value("id", "");
    const auto closed = as(role, verb::patch, "/api/v1/shifts/" + id + "/close",
                           {{"actual_cash_uzs", 0}, {"closing_notes", "sinov"}});
    EXPECT_EQ(closed.status, 200u) << closed.body;
    return id;
  }

  // Changes the member of `role` in the store (an SQL SET clause); the token stays the same.
  static void set_member(const std::string& role, const std::string& set) {
    execute(clinic_->data_dir(), "UPDATE clinic_members SET " + set + " WHERE user_id = '" +
                                     clinic_->user_id(role) + "'");
  }
  static void reset_member(const std::string& role) {
    set_member(role, "role = '" + role +
                         "', active = 1, permissions_override = NULL, custom_role_id = NULL");
  }
  void TearDown() override {
    for (const auto& role : kRoles)
      reset_member(role);
  }

  // The patient objects of every answer `role` gets that carries the test patient; the answers
  // the role may not read at all are left out.
  static std::vector<std::pair<std::string, json>> patient_views(const std::string& role) {
    std::vector<std::pair<std::string, json>> out;
    const auto got = as(role, verb::get, "/api/v1/patients/" + patient_);
    EXPECT_EQ(got.status, 200u) << role << got.body;
    out.emplace_back("get", got.body);
    const auto listed = as(role, verb::get, "/api/v1/patients?q=rahimova");
    EXPECT_EQ(listed.body["total"], 1) << role << listed.body;
    if (listed.body["total"] == 1)
      out.emplace_back("list", listed.body["items"][0]);
    const auto referrals = as(role, verb::get, "/api/v1/referrals?patient_id=" + patient_);
    EXPECT_EQ(referrals.status, 200u) << role << referrals.body;
    if (referrals.status == 200 && !referrals.body.empty())
      out.emplace_back("referral", referrals.body[0]["patient"]);
    for (const char* path : {"/api/v1/cashier/debtors", "/api/v1/cashier/top-debtors"}) {
      const auto debtors = as(role, verb::get, path);
      if (debtors.status == 403)
        continue;
      EXPECT_EQ(debtors.status, 200u) << role << debtors.body;
      for (const auto& row : debtors.body)
        if (row.value("id", row.value("patient_id", "")) == patient_)
          out.emplace_back(path, row);
    }
    return out;
  }

  // Every view of the patient shows the protected fields it carries as stored (`shown`) or as
  // null, and always the name.
  static void expect_views(const std::string& who, bool shown) {
    const auto views = patient_views(who.substr(0, who.find(' ')));
    EXPECT_GE(views.size(), 3u) << who;
    for (const auto& [where, view] : views) {
      EXPECT_EQ(view["full_name"], "Rahimova Nodira") << who << " " << where;
      for (const auto& [field, value] : kProtected.items()) {
        if (!view.contains(field))
          continue;
        EXPECT_EQ(view[field], shown ? value : json(nullptr))
            << who << " " << where << " " << field;
      }
      if (view.contains("dob")) {
        EXPECT_EQ(view["dob"], "1988-04-12") << who << " " << where;
      }
    }
  }

  static std::set<std::string> listed_shifts(const std::string& role, const std::string& path) {
    const auto r = as(role, verb::get, path);
    EXPECT_EQ(r.status, 200u) << role << " " << path << r.body;
    std::set<std::string> ids;
    for (const auto& s : r.body)
      ids.insert(s["id"].get<std::string>());
    return ids;
  }

  static inline std::string duty_, cashiers_, receptionists_, linked_, open_, patient_;
};

TEST_F(RightsTest, ProtectedPatientFieldsByRoleOnEveryAnswerThatCarriesThem) {
  for (const auto& role : kRoles)
    expect_views(role, sees_by_default(role));
  // The full record of the reader who may not see them keeps what a ward needs.
  const auto nurse = as("nurse", verb::get, "/api/v1/patients/" + patient_);
  EXPECT_EQ(nurse.body["gender"], "female");
  EXPECT_EQ(nurse.body["first_name"], "Nodira");
}

// A phone search finds the patient only for members who may see the phone: a match would tell
// whose number it is, one digit at a time. Names are found by everybody.
TEST_F(RightsTest, SearchByPhoneOnlyForThoseWhoSeeThePhone) {
  for (const auto& role : kRoles) {
    for (const char* q : {"?q=765", "?q=%2B998%2090%20765-43-21", "?q=7654321", "?q=71200"}) {
      const auto r = as(role, verb::get, std::string("/api/v1/patients") + q);
      ASSERT_EQ(r.status, 200u) << role << r.body;
      EXPECT_EQ(r.body["total"], sees_by_default(role) ? 1 : 0) << role << " " << q;
    }
    EXPECT_EQ(as(role, verb::get, "/api/v1/patients?q=nodira").body["total"], 1) << role;
  }
}

TEST_F(RightsTest, OverridesAndCustomRolesDecideTheProtectedFieldsAtTheNextRequest) {
  struct Case {
    std::string role;
    std::string set;  // the member's change in the store
    bool shown;
  };
  execute(clinic_->data_dir(),
          "INSERT INTO custom_roles (id, clinic_id, name, base_role, permissions) SELECT "
          "'phi-nurse', clinic_id, 'Hamshira (PHI)', 'nurse', '{\"patients.view_phi\": true}' "
          "FROM clinic_members WHERE user_id = '" +
              clinic_->user_id("nurse") + "'");
  const std::vector<Case> cases = {
      {"nurse", "permissions_override = '{\"patients.view_phi\": true}'", true},
      {"cashier", "permissions_override = '{\"patients.edit\": true}'", true},
      {"nurse", "custom_role_id = 'phi-nurse'", true},
      // The override comes after the custom role and wins.
      {"nurse",
       "custom_role_id = 'phi-nurse', permissions_override = '{\"patients.view_phi\": false}'",
       false},
      // Only the JSON value true grants.
      {"nurse", "permissions_override = '{\"patients.view_phi\": \"true\"}'", false},
      {"receptionist", "permissions_override = '{\"patients.edit\": false}'", false},
      {"doctor", "permissions_override = '{\"patients.view_phi\": false}'", true},
      {"doctor",
       "permissions_override = '{\"patients.view_phi\": false, \"patients.edit\": false}'", false},
      {"clinic_owner",
       "permissions_override = '{\"patients.view_phi\": false, \"patients.edit\": false}'", false},
  };
  for (const auto& k : cases) {
    set_member(k.role, k.set);
    expect_views(k.role + " with " + k.set, k.shown);
    const auto phone = as(k.role, verb::get, "/api/v1/patients?q=7654321");
    EXPECT_EQ(phone.body["total"], k.shown ? 1 : 0) << k.role << " with " << k.set;
    reset_member(k.role);
  }
}

TEST_F(RightsTest, ShiftListsAndReportsShowOthersShiftsOnlyWithTheRight) {
  const std::set<std::string> everything = {cashiers_, receptionists_, linked_, open_};
  struct Case {
    std::string role;
    std::string override_map;  // empty: none
    std::set<std::string> listed;
  };
  const std::vector<Case> cases = {
      {"clinic_owner", "", everything},
      {"clinic_admin", "", everything},
      // Their own (opened with their account), the one their linked operator worked, the open one.
      {"cashier", "", {cashiers_, linked_, open_}},
      {"receptionist", "", {receptionists_, linked_, open_}},
      {"cashier", R"({"cashier.view_all_shifts": true})", everything},
      {"clinic_admin", R"({"cashier.view_all_shifts": false})", {open_}},
  };
  for (const auto& k : cases) {
    if (!k.override_map.empty())
      set_member(k.role, "permissions_override = '" + k.override_map + "'");
    const std::string who = k.role + " " + k.override_map;
    EXPECT_EQ(listed_shifts(k.role, "/api/v1/shifts"), k.listed) << who;
    std::set<std::string> closed = k.listed;
    closed.erase(open_);
    EXPECT_EQ(listed_shifts(k.role, "/api/v1/shifts/recent-closed?limit=50"), closed) << who;
    for (const auto& id : everything) {
      const auto r = as(k.role, verb::get, "/api/v1/shifts/" + id + "/expected-cash");
      EXPECT_EQ(r.status, k.listed.contains(id) ? 200u : 403u) << who << " " << id << r.body;
      if (r.status == 403) {
        EXPECT_EQ(r.body["error"]["code"], "FORBIDDEN");
      }
    }
    reset_member(k.role);
  }
  // The register's open shift stays readable by every desk that works it.
  const auto active = as("cashier", verb::get, "/api/v1/shifts/active");
  EXPECT_EQ(active.body["id"], open_);
  EXPECT_EQ(as("nurse", verb::get, "/api/v1/shifts").status, 403u);
}

TEST_F(RightsTest, ARoleChangeCountsAtTheNextRequestWithTheSameToken) {
  EXPECT_EQ(as("nurse", verb::post, "/api/v1/patients", {{"full_name", "Yangi Bemor"}}).status,
            403u);
  set_member("nurse", "role = 'receptionist'");
  const auto me = as("nurse", verb::get, "/api/v1/auth/me");
  EXPECT_EQ(me.body["role"], "receptionist");
  EXPECT_EQ(as("nurse", verb::post, "/api/v1/patients", {{"full_name", "Yangi Bemor"}}).status,
            201u);
  set_member("receptionist", "role = 'staff'");
  EXPECT_EQ(
      as("receptionist", verb::post, "/api/v1/patients", {{"full_name", "Boshqa Bemor"}}).status,
      403u);
  EXPECT_EQ(as("receptionist", verb::get, "/api/v1/patients/" + patient_).body["phone"], nullptr);
}

TEST_F(RightsTest, ADeactivatedMemberIsRefusedOnEveryClinicRouteAtOnce) {
  const json wizard = {
      {"clinicName", "Yangi klinika"}, {"slug", "yangi-klinika"},    {"country", "UZ"},
      {"timezone", "Asia/Tashkent"},   {"defaultLocale", "uz-Latn"}, {"organizationType", "clinic"},
      {"staffCountBucket", "1-3"},     {"primaryColor", "#0f766e"}};
  set_member("staff", "active = 0");
  // The token made before the deactivation, and one made after it (which names no clinic).
  json account;
  for (const auto& a : clinic_->accounts_file())
    if (a.value("role", "") == "staff")
      account = {{"email", a["email"]}, {"password", a["password"]}};
  const auto fresh = call(port(), verb::post, "/auth/v1/token?grant_type=password", account, {});
  ASSERT_EQ(fresh.status, 200u) << fresh.body;
  for (const std::string& bearer :
       {token("staff"), fresh.body["access_token"].get<std::string>()}) {
    const std::vector<std::pair<verb, std::string>> routes = {
        {verb::get, "/api/v1/auth/me"},
        {verb::get, "/api/v1/patients"},
        {verb::get, "/api/v1/queues"},
        {verb::post, "/api/v1/auth/onboarding"},
    };
    for (const auto& [method, path] : routes) {
      const auto r =
          call(port(), method, path, method == verb::post ? wizard : json(nullptr), bearer);
      EXPECT_EQ(r.status, 403u) << path << r.body;
      EXPECT_EQ(r.body["error"]["code"], "MEMBER_INACTIVE") << path;
      EXPECT_EQ(r.body["error"]["message"],
                "Hisobingiz klinikada o'chirilgan. Klinika administratoriga murojaat qiling");
    }
  }
  EXPECT_EQ(as("clinic_owner", verb::get, "/api/v1/auth/me").status, 200u);
  set_member("staff", "active = 1");
  EXPECT_EQ(as("staff", verb::get, "/api/v1/patients").status, 200u);
}

}  // namespace
}  // namespace tulpor::testing::clinic
