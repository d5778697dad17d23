// Shift operators against the real binary: create with a PIN that is never returned, list order
// and archived ones, update, PIN change, archive; refused bodies name their fields and store
// nothing; reading is for the desks, writing for the administrative roles. Another clinic's
// operators: route_tables_test.cpp.
#include <gtest/gtest.h>

#include <set>

#include "demo_clinic.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// The whole suite shares one demo clinic. Its operators are recorded once in seeded_, so names()
// can leave them out of the lists that the tests compare.
class ShiftOperatorsTest : public DemoClinicTest {
 protected:
  // The seeded ids are read as the cashier, a desk role that is allowed to read the list.
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    for (const auto& o : as("cashier", verb::get, "/api/v1/shift-operators").body)
      seeded_.insert(o["id"].get<std::string>());
  }
  // Creates an operator as clinic_admin. A non-201 reply records a failure without stopping the
  // test, and the returned id is then empty.
  static std::string create(const json& body) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/shift-operators", body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  }
  // Full names of the operator list, in order, the demo clinic's own operators left out.
  static std::vector<std::string> names(const std::string& query = "") {
    // The query is appended as given, for example "?includeArchived=true".
    const auto r = as("cashier", verb::get, "/api/v1/shift-operators" + query);
    EXPECT_EQ(r.status, 200u) << r.body;
    std::vector<std::string> out;
    // The server's order is kept, so comparisons against these names also check the list order.
    for (const auto& o : r.body)
      if (!seeded_.contains(o["id"]))
        out.push_back(o["full_name"]);
    return out;
  }

  static std::set<std::string> seeded_;
};
std::set<std::string> ShiftOperatorsTest::seeded_;

// No answer anywhere carries the PIN or its hash.
void expect_no_secret(const json& body) {
  // The whole serialized body is searched rather than named fields, so a secret under any key or
  // at any depth is caught. "$argon2" matches a hash value whatever key holds it.
  const std::string text = body.dump();
  EXPECT_EQ(text.find("pin_hash"), std::string::npos) << text;
  EXPECT_EQ(text.find("$argon2"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"pin\""), std::string::npos) << text;
}

// Sent by the owner with a padded name and a foreign clinic_id; the 201 shows that the extra key
// is not refused, and the checks below show the name trimmed and the defaults: active, unlocked,
// not archived.
TEST_F(ShiftOperatorsTest, CreateListUpdateChangePinArchive) {
  const auto made = as("clinic_owner", verb::post, "/api/v1/shift-operators",
                       {{"full_name", "  Zulfiya Rahimova "},
                        {"phone", "+998 90 111 22 33"},
                        {"role", "receptionist"},
                        {"color", "#0891b2"},
                        {"pin", "482913"},
                        {"sort_order", 2},
                        {"clinic_id", "another-clinic"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  expect_no_secret(made.body);
  const std::string id = made.body["id"];
  EXPECT_EQ(made.body["full_name"], "Zulfiya Rahimova");
  EXPECT_EQ(made.body["role"], "receptionist");
  EXPECT_EQ(made.body["color"], "#0891b2");
  EXPECT_EQ(made.body["is_active"], true);
  EXPECT_EQ(made.body["sort_order"], 2);
  EXPECT_EQ(made.body["pin_locked_until"], nullptr);
  EXPECT_EQ(made.body["archived_at"], nullptr);

  // Sort order decides the list order: Bobur (1) comes first, and Anvar (2) comes before Zulfiya
  // (2) even though Zulfiya was created earlier, so ties are not broken by creation order. PINs of
  // 4 and 8 digits are accepted here.
  create({{"full_name", "Bobur Aliyev"}, {"pin", "1234"}, {"sort_order", 1}});
  create({{"full_name", "Anvar Qodirov"}, {"pin", "12345678"}, {"sort_order", 2}});
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Bobur Aliyev", "Anvar Qodirov", "Zulfiya Rahimova"}));
  const auto listed = as("receptionist", verb::get, "/api/v1/shift-operators");
  ASSERT_EQ(listed.status, 200u);
  expect_no_secret(listed.body);
  for (const auto& o : listed.body)
    if (o["full_name"] == "Bobur Aliyev") {
      // No role was sent for Bobur, so the role is the default "cashier"; no phone was sent, so it
      // reads as null.
      EXPECT_EQ(o["role"], "cashier");  // the default role
      EXPECT_EQ(o["phone"], nullptr);
    }

  // PATCH is partial: the null phone clears the stored phone, while role and color, not sent, keep
  // their values. Sort order 0 puts her first in the next list, and being inactive does not drop
  // her from it.
  const auto changed = as("clinic_admin", verb::patch, "/api/v1/shift-operators/" + id,
                          {{"full_name", "Zulfiya Rahimova-Karimova"},
                           {"phone", nullptr},
                           {"is_active", false},
                           {"sort_order", 0}});
  ASSERT_EQ(changed.status, 200u) << changed.body;
  EXPECT_EQ(changed.body["phone"], nullptr);
  EXPECT_EQ(changed.body["is_active"], false);
  EXPECT_EQ(changed.body["role"], "receptionist");
  EXPECT_EQ(changed.body["color"], "#0891b2");
  EXPECT_EQ(names(), (std::vector<std::string>{"Zulfiya Rahimova-Karimova", "Bobur Aliyev",
                                               "Anvar Qodirov"}));

  EXPECT_EQ(
      as("clinic_admin", verb::post, "/api/v1/shift-operators/" + id + "/pin", {{"pin", "7777"}})
          .status,
      204u);

  // DELETE archives the operator: she leaves the default list but is still counted with
  // includeArchived. After that, a second delete, a patch and a PIN change all answer 404.
  EXPECT_EQ(as("clinic_admin", verb::delete_, "/api/v1/shift-operators/" + id).status, 204u);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bobur Aliyev", "Anvar Qodirov"}));
  const auto with_archived = names("?includeArchived=true");
  EXPECT_EQ(with_archived.size(), 3u);
  EXPECT_EQ(as("clinic_admin", verb::delete_, "/api/v1/shift-operators/" + id).status, 404u);
  EXPECT_EQ(
      as("clinic_admin", verb::patch, "/api/v1/shift-operators/" + id, {{"sort_order", 3}}).status,
      404u);
  EXPECT_EQ(
      as("clinic_admin", verb::post, "/api/v1/shift-operators/" + id + "/pin", {{"pin", "8888"}})
          .status,
      404u);
}

// Each case breaks one rule: a missing PIN, PINs of 3 or 9 digits, a non-digit PIN, a numeric PIN,
// a one-letter or missing name, a role outside the allowed set, a color that is not a hex value, a
// string sort order, an integer is_active, or an unknown profile_id.
TEST_F(ShiftOperatorsTest, BadBodiesNameTheirFieldsAndStoreNothing) {
  struct Case {
    verb method;
    json body;
    std::string field;
  };
  const std::vector<Case> cases = {
      {verb::post, {{"full_name", "Ali Valiyev"}}, "pin"},
      {verb::post, {{"full_name", "Ali Valiyev"}, {"pin", "123"}}, "pin"},
      {verb::post, {{"full_name", "Ali Valiyev"}, {"pin", "123456789"}}, "pin"},
      {verb::post, {{"full_name", "Ali Valiyev"}, {"pin", "12a4"}}, "pin"},
      {verb::post, {{"full_name", "Ali Valiyev"}, {"pin", 1234}}, "pin"},
      {verb::post, {{"full_name", "A"}, {"pin", "1234"}}, "full_name"},
      {verb::post, {{"pin", "1234"}}, "full_name"},
      {verb::post, {{"full_name", "Ali Valiyev"}, {"pin", "1234"}, {"role", "doctor"}}, "role"},
      {verb::post, {{"full_name", "Ali Valiyev"}, {"pin", "1234"}, {"color", "blue"}}, "color"},
      {verb::post,
       {{"full_name", "Ali Valiyev"}, {"pin", "1234"}, {"sort_order", "1"}},
       "sort_order"},
      {verb::post, {{"full_name", "Ali Valiyev"}, {"pin", "1234"}, {"is_active", 1}}, "is_active"},
      {verb::post,
       {{"full_name", "Ali Valiyev"}, {"pin", "1234"}, {"profile_id", "nobody"}},
       "profile_id"},
  };
  // The list is taken with archived operators included, so any row a refused create stored, even
  // an archived one, would change it.
  const auto before = names("?includeArchived=true");
  for (const auto& k : cases) {
    const auto r = as("clinic_admin", k.method, "/api/v1/shift-operators", k.body);
    EXPECT_EQ(r.status, 422u) << k.body;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR") << k.body;
    const auto& fields = r.body["error"]["details"]["fieldErrors"];
    EXPECT_TRUE(fields.contains(k.field)) << r.body;
    // Exactly one field error is expected, so each body's other fields count as valid and only the
    // broken one is named.
    EXPECT_EQ(fields.size(), 1u) << r.body;
  }
  // A JSON array in place of an object is refused as well.
  EXPECT_EQ(as("clinic_admin", verb::post, "/api/v1/shift-operators", json::array()).status, 422u);
  EXPECT_EQ(names("?includeArchived=true"), before);

  const std::string id = create({{"full_name", "Sardor Nazarov"}, {"pin", "2468"}});
  const std::string path = "/api/v1/shift-operators/" + id;
  // The PIN cannot be changed through PATCH, only through the /pin route; the refusal names "pin".
  const auto with_pin = as("clinic_admin", verb::patch, path, {{"pin", "1357"}});
  EXPECT_EQ(with_pin.status, 422u);
  EXPECT_TRUE(with_pin.body["error"]["details"]["fieldErrors"].contains("pin"));
  // Setting full_name to null is refused.
  EXPECT_EQ(as("clinic_admin", verb::patch, path, {{"full_name", nullptr}}).status, 422u);
  // The /pin route uses the same PIN rules: too short, non-digit and missing are all refused.
  for (const json& bad : {json{{"pin", "12"}}, json{{"pin", "abcd"}}, json::object()}) {
    const auto r = as("clinic_admin", verb::post, path + "/pin", bad);
    EXPECT_EQ(r.status, 422u) << bad;
  }
  // A member of the clinic may be linked.
  const auto linked =
      as("clinic_admin", verb::patch, path, {{"profile_id", clinic_->user_id("cashier")}});
  EXPECT_EQ(linked.status, 200u) << linked.body;
  EXPECT_EQ(linked.body["profile_id"], clinic_->user_id("cashier"));
}

// Each case gives a role, a route and the expected status. Every 403 must also carry the FORBIDDEN
// code, so a refusal for some other reason would not pass as an access check.
TEST_F(ShiftOperatorsTest, DesksReadAdministratorsWrite) {
  const std::string id = create({{"full_name", "Nodira Usmonova"}, {"pin", "1111"}});
  const std::string path = "/api/v1/shift-operators/" + id;
  struct Case {
    std::string role;
    verb method;
    std::string target;
    json body;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"receptionist",
       verb::post,
       "/api/v1/shift-operators",
       {{"full_name", "X Y"}, {"pin", "1234"}},
       403},
      {"cashier", verb::patch, path, {{"sort_order", 5}}, 403},
      {"receptionist", verb::post, path + "/pin", {{"pin", "2222"}}, 403},
      {"cashier", verb::delete_, path, nullptr, 403},
      {"doctor", verb::get, "/api/v1/shift-operators", nullptr, 403},
      {"nurse", verb::get, "/api/v1/shift-operators", nullptr, 403},
      {"cashier", verb::get, "/api/v1/shift-operators", nullptr, 200},
      {"receptionist", verb::get, "/api/v1/shift-operators", nullptr, 200},
      {"clinic_owner", verb::patch, path, {{"sort_order", 5}}, 200},
      // Lifting a PIN lock and reading the administrators' notifications: administrative roles
      // only (not even the cashier whose desk it is).
      {"cashier", verb::post, path + "/unlock-pin", json::object(), 403},
      {"receptionist", verb::post, path + "/unlock-pin", json::object(), 403},
      {"cashier", verb::get, "/api/v1/notifications", nullptr, 403},
      {"doctor", verb::get, "/api/v1/notifications", nullptr, 403},
      {"clinic_admin", verb::post, path + "/unlock-pin", json::object(), 200},
      {"clinic_admin", verb::post, "/api/v1/shift-operators/no-such/unlock-pin", json::object(),
       404},
      {"clinic_admin", verb::get, "/api/v1/notifications", nullptr, 200},
      {"clinic_owner", verb::get, "/api/v1/notifications?unread=true", nullptr, 200},
  };
  for (const auto& k : cases) {
    const auto r = as(k.role, k.method, k.target, k.body);
    EXPECT_EQ(r.status, k.status) << k.role << " " << k.target << " " << r.body;
    if (k.status == 403) {
      EXPECT_EQ(r.body["error"]["code"], "FORBIDDEN");
    }
  }
  // Without a bearer token the answer is 401, not 403.
  EXPECT_EQ(call(port(), verb::get, "/api/v1/shift-operators", nullptr, {}).status, 401u);
}

// The accounts file lists operators as entries with an "operator" key. Their PINs must follow the
// same 4-to-8-digit rule that the API enforces.
TEST_F(ShiftOperatorsTest, TheDemoClinicHasDeskOperatorsWithPinsAndSchedules) {
  json operators = json::array();
  for (const auto& entry : clinic_->accounts_file())
    if (entry.contains("operator"))
      operators.push_back(entry);
  ASSERT_EQ(operators.size(), 2u) << clinic_->accounts_file();
  std::set<std::string> pins;
  for (const auto& o : operators) {
    const std::string pin = o["pin"];
    EXPECT_GE(pin.size(), 4u);
    EXPECT_LE(pin.size(), 8u);
    EXPECT_EQ(pin.find_first_not_of("0123456789"), std::string::npos) << pin;
    pins.insert(pin);
  }

  const auto listed = as("cashier", verb::get, "/api/v1/shift-operators");
  ASSERT_EQ(listed.body.size(), 2u) << listed.body;
  EXPECT_EQ(listed.body[0]["full_name"], operators[0]["operator"]);
  EXPECT_EQ(listed.body[0]["role"], "cashier");
  EXPECT_EQ(listed.body[1]["full_name"], operators[1]["operator"]);
  EXPECT_EQ(listed.body[1]["role"], "receptionist");
  // Each PIN is searched for with its quotes, so a matching run of digits inside an id or a
  // timestamp is not mistaken for a leaked PIN.
  const std::string text = listed.body.dump();
  for (const auto& pin : pins)
    EXPECT_EQ(text.find("\"" + pin + "\""), std::string::npos);

  // Every day has the day shift with both operators, the cashier first.
  const auto day =
      as("receptionist", verb::get, "/api/v1/shift-schedules/for-date?date=2026-12-20");
  ASSERT_EQ(day.status, 200u);
  // Points into day.body, so it stays valid only while day lives. The day shift is found by its
  // uz-Latn name.
  const json* found = nullptr;
  for (const auto& s : day.body)
    if (s["name_i18n"]["uz-Latn"] == "Kunduzgi smena")
      found = &s;
  ASSERT_NE(found, nullptr) << day.body;
  EXPECT_EQ((*found)["start_time"], "08:00:00");
  EXPECT_EQ((*found)["end_time"], "20:00:00");
  ASSERT_EQ((*found)["operators"].size(), 2u);
  // The schedule lists the operators in the same order as the operator list, the cashier before
  // the receptionist.
  EXPECT_EQ((*found)["operators"][0]["operator"]["id"], listed.body[0]["id"]);
  EXPECT_EQ((*found)["operators"][1]["operator"]["id"], listed.body[1]["id"]);
}

}  // namespace
}  // namespace tulpor::testing::clinic
