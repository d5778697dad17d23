// The catalog group and its lookups against the real binary with the demo clinic: versioned
// updates (a stale version is refused), archive and restore, history, refused bodies (422 naming
// the field, nothing stored), rights (another clinic's rows: route_tables_test.cpp), search, the
// underscore spellings, the bookable services, the doctors and the payroll list under parallel
// reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "demo_clinic.h"

namespace tulpor::testing {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// The exact message expected with a VERSION_CONFLICT refusal.
constexpr const char* kStaleVersion =
    "Yozuv boshqa foydalanuvchi tomonidan o‘zgartirilgan. Sahifani yangilang.";

using clinic::call;
using clinic::DemoClinicTest;
using clinic::Reply;

// Keeps ASCII letters, digits and the characters - _ . and writes every other byte as % followed
// by two uppercase hex digits. For example a space becomes %20. Multi-byte UTF-8 characters become
// one escape per byte, so Cyrillic letters turn into pairs such as %D0%9F.
std::string percent_encoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Converting to unsigned char before std::isalnum keeps bytes above 0x7F in the range the
    // function accepts.
    const auto b = static_cast<unsigned char>(ch);
    if (std::isalnum(b) || ch == '-' || ch == '_' || ch == '.') {
      out += ch;
    } else {
      out += '%';
      // The high four bits give the first hex digit and the low four bits the second.
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

class CatalogTest : public DemoClinicTest {
 protected:
  // The display names of a list answer, in order.
  static std::vector<std::string> names(const json& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
      out.push_back(item.contains("name") ? item["name"].get<std::string>()
                                          : item["name_i18n"]["uz-Latn"].get<std::string>());
    return out;
  }
  // Lists an entity as clinic_admin. query must carry its own leading '?'. A bad status is
  // recorded, and the body is still returned.
  static json list(const std::string& entity, const std::string& query = "") {
    const auto r = as("clinic_admin", verb::get, "/api/v1/catalog/" + entity + query);
    EXPECT_EQ(r.status, 200u) << entity << query << " " << r.body;
    return r.body;
  }
};

TEST_F(CatalogTest, VersionsArchiveRestoreAndHistory) {
  // The body also sends version 7, is_archived true and a foreign clinic_id. The reply shows all
  // three are set by the server instead: version 1, not archived, and the caller's own clinic.
  // duration_min defaults to 30, doctor_required to true, and name is taken from uz-Latn.
  const auto made = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                       {{"name_i18n", {{"uz-Latn", "Rentgen"}, {"ru", "Рентген"}}},
                        {"price_uzs", 90000},
                        {"version", 7},
                        {"is_archived", true},
                        {"clinic_id", "11111111-2222-4333-8444-555555555555"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string path = "/api/v1/catalog/services/" + made.body["id"].get<std::string>();
  EXPECT_EQ(made.body["version"], 1);
  EXPECT_EQ(made.body["is_archived"], false);
  EXPECT_EQ(made.body["name"], "Rentgen");
  EXPECT_EQ(made.body["duration_min"], 30);
  EXPECT_EQ(made.body["doctor_required"], true);
  EXPECT_NE(made.body["clinic_id"], "11111111-2222-4333-8444-555555555555");

  // version=1 matches the stored row, so the update is applied and the version becomes 2. Fields
  // not in the body, such as the ru name, are kept.
  const auto v2 = as("clinic_admin", verb::patch, path + "?version=1", {{"price_uzs", 95000}});
  ASSERT_EQ(v2.status, 200u) << v2.body;
  EXPECT_EQ(v2.body["version"], 2);
  EXPECT_EQ(v2.body["price_uzs"], 95000);
  EXPECT_EQ(v2.body["name_i18n"]["ru"], "Рентген");

  // The row is now at version 2, so an update sent against version 1 is refused and nothing is
  // changed.
  const auto stale = as("clinic_admin", verb::patch, path + "?version=1", {{"price_uzs", 1}});
  EXPECT_EQ(stale.status, 409u);
  EXPECT_EQ(stale.body["error"]["code"], "VERSION_CONFLICT");
  EXPECT_EQ(stale.body["error"]["message"], kStaleVersion);

  // Without a version the update goes ahead; whole so'm beyond 2^53 come back exactly.
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const auto v3 = as("clinic_owner", verb::patch, path, {{"price_uzs", big}});
  ASSERT_EQ(v3.status, 200u) << v3.body;
  EXPECT_EQ(v3.body["version"], 3);
  // Read back as int64 rather than as a double, so an exact round trip of the maximum value is
  // really checked.
  EXPECT_EQ(v3.body["price_uzs"].get<std::int64_t>(), big);

  // DELETE archives the row rather than removing it. The reason is taken from the query string
  // with %20 decoded, and the version goes to 4. The default list hides archived rows;
  // includeArchived=true shows them.
  EXPECT_EQ(as("clinic_admin", verb::delete_, path + "?reason=Eskirgan%20narx").status, 204u);
  EXPECT_EQ(list("services", "?q=rentgen")["total"], 0);
  const auto archived = list("services", "?q=rentgen&includeArchived=true");
  ASSERT_EQ(archived["total"], 1);
  EXPECT_EQ(archived["items"][0]["is_archived"], true);
  EXPECT_EQ(archived["items"][0]["archive_reason"], "Eskirgan narx");
  EXPECT_EQ(archived["items"][0]["version"], 4);
  // Archiving an archived row changes nothing.
  EXPECT_EQ(as("clinic_admin", verb::delete_, path).status, 204u);

  // Restore clears the archive reason and brings the version to 5. That is 4 after the archive,
  // plus this restore; the repeated archive above added nothing.
  EXPECT_EQ(as("clinic_admin", verb::post, path + "/restore").status, 204u);
  const auto restored = list("services", "?q=rentgen");
  ASSERT_EQ(restored["total"], 1);
  EXPECT_EQ(restored["items"][0]["is_archived"], false);
  EXPECT_EQ(restored["items"][0]["archive_reason"], nullptr);
  EXPECT_EQ(restored["items"][0]["version"], 5);
  EXPECT_EQ(restored["items"][0]["price_uzs"].get<std::int64_t>(), big);

  // Any desk role may read the history. It lists newest first, and each entry holds the row as it
  // was before the change that replaced it. So the restore entry shows the archived row, and the
  // oldest entry shows the original price of 90000.
  const auto history = as("receptionist", verb::get, path + "/history");
  ASSERT_EQ(history.status, 200u) << history.body;
  ASSERT_EQ(history.body.size(), 4u) << history.body;
  const std::vector<std::pair<int, std::string>> expected = {
      {4, "restore"}, {3, "archive"}, {2, "update"}, {1, "update"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(history.body[i]["version"], expected[i].first);
    EXPECT_EQ(history.body[i]["row"]["version"], expected[i].first);
    EXPECT_EQ(history.body[i]["change"], expected[i].second);
    EXPECT_FALSE(history.body[i]["replaced_at"].get<std::string>().empty());
    EXPECT_TRUE(history.body[i]["replaced_by"].is_string());
  }
  EXPECT_EQ(history.body[1]["reason"], "Eskirgan narx");
  EXPECT_EQ(history.body[0]["row"]["is_archived"], true);
  EXPECT_EQ(history.body[3]["row"]["price_uzs"], 90000);
  EXPECT_EQ(history.body[3]["row"]["name"], "Rentgen");
}

TEST_F(CatalogTest, RefusedBodiesNameTheFieldAndStoreNothing) {
  const json name = {{"uz-Latn", "Sinov"}};
  struct Case {
    std::string entity;
    json body;
    std::string field;
  };
  // Each body has exactly one fault, so fieldErrors must name only that field. The faults include
  // a missing or non-uz-Latn name, an unknown language, a price out of range or of the wrong type,
  // a blank room number, an unknown day or time format, and a date that does not exist.
  const std::vector<Case> cases = {
      {"services", {{"price_uzs", 1}}, "name_i18n"},
      {"services", {{"name_i18n", {{"ru", "Только по-русски"}}}, {"price_uzs", 1}}, "name_i18n"},
      {"services", {{"name_i18n", {{"uz-Latn", "X"}, {"de", "Y"}}}, {"price_uzs", 1}}, "name_i18n"},
      {"services", {{"name_i18n", "Sinov"}, {"price_uzs", 1}}, "name_i18n"},
      {"services", {{"name_i18n", name}}, "price_uzs"},
      {"services", {{"name_i18n", name}, {"price_uzs", -1}}, "price_uzs"},
      {"services", {{"name_i18n", name}, {"price_uzs", 1.5}}, "price_uzs"},
      {"services", {{"name_i18n", name}, {"price_uzs", "100"}}, "price_uzs"},
      {"services",
       {{"name_i18n", name}, {"price_uzs", std::numeric_limits<std::uint64_t>::max()}},
       "price_uzs"},
      {"services", {{"name_i18n", name}, {"price_uzs", 1}, {"duration_min", 0}}, "duration_min"},
      {"services",
       {{"name_i18n", name}, {"price_uzs", 1}, {"doctor_required", "ha"}},
       "doctor_required"},
      {"services", {{"name_i18n", name}, {"price_uzs", 1}, {"deposit_uzs", -3}}, "deposit_uzs"},
      {"rooms", {{"number", "  "}}, "number"},
      {"rooms", {{"number", "301"}, {"type", "kitchen"}}, "type"},
      {"rooms", {{"number", "301"}, {"capacity", 0}}, "capacity"},
      {"rooms", {{"number", "301"}, {"daily_price_uzs", -5}}, "daily_price_uzs"},
      {"payment-methods", {{"name_i18n", name}}, "type"},
      {"discount-rules", {{"name_i18n", name}, {"type", "percent"}, {"value", -1}}, "value"},
      {"working-hours", {{"day_of_week", "7"}}, "day_of_week"},
      {"working-hours", {{"day_of_week", "1"}, {"open_from", "9:00"}}, "open_from"},
      {"holidays", {{"date", "2027-02-29"}, {"name_i18n", name}}, "date"},
      {"document-templates", {{"kind", "receipt"}, {"name_i18n", name}}, "content_html_i18n"},
      {"my-things", {{"title", "no name"}}, "name"},
  };
  // One stored count per entity, including archived rows, so the test can show afterwards that no
  // refused body was stored. Cases that share an entity share one entry in the map.
  std::map<std::string, json> before;
  for (const auto& k : cases)
    before[k.entity] = list(k.entity, "?includeArchived=true")["total"];
  for (const auto& k : cases) {
    const auto r = as("clinic_admin", verb::post, "/api/v1/catalog/" + k.entity, k.body);
    EXPECT_EQ(r.status, 422u) << k.entity << " " << k.body;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR") << k.body;
    const auto& fields = r.body["error"]["details"]["fieldErrors"];
    ASSERT_TRUE(fields.contains(k.field)) << k.body << " " << r.body;
    // Exactly one field is reported, which confirms that each case's body breaks a single rule.
    EXPECT_EQ(fields.size(), 1u) << r.body;
    EXPECT_FALSE(fields[k.field].empty());
  }
  // A JSON array instead of an object is refused as a whole.
  EXPECT_EQ(as("clinic_admin", verb::post, "/api/v1/catalog/services", json::array()).status, 422u);
  for (const auto& [entity, total] : before)
    EXPECT_EQ(list(entity, "?includeArchived=true")["total"], total) << entity;

  // A refused update leaves the row and its version as they were.
  const auto made = as("clinic_admin", verb::post, "/api/v1/catalog/rooms",
                       {{"number", "777"}, {"capacity", 2}, {"type", "ward"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string path = "/api/v1/catalog/rooms/" + made.body["id"].get<std::string>();
  // The "palace" value for tier sinks the whole update, so the valid capacity change in the same
  // body is not applied either.
  const auto bad =
      as("clinic_admin", verb::patch, path + "?version=1", {{"capacity", 3}, {"tier", "palace"}});
  EXPECT_EQ(bad.status, 422u);
  EXPECT_TRUE(bad.body["error"]["details"]["fieldErrors"].contains("tier")) << bad.body;
  const auto row = list("rooms", "?q=777")["items"][0];
  EXPECT_EQ(row["capacity"], 2);
  EXPECT_EQ(row["version"], 1);
  // A refused update writes no history entry.
  EXPECT_EQ(as("clinic_admin", verb::get, path + "/history").body, json::array());

  // Malformed paging and filter parameters are refused with 422 instead of being ignored.
  for (const auto& query : {"?page=0", "?pageSize=abc", "?includeArchived=maybe"}) {
    const auto r = as("clinic_admin", verb::get, std::string("/api/v1/catalog/rooms") + query);
    EXPECT_EQ(r.status, 422u) << query;
  }
  // A version that is not a number is refused before any update is attempted.
  EXPECT_EQ(as("clinic_admin", verb::patch, path + "?version=x", json::object()).status, 422u);
}

TEST_F(CatalogTest, ReadsAreForTheDesksAndWritesNeedTheCatalogRight) {
  const auto made = as("clinic_owner", verb::post, "/api/v1/catalog/payment-methods",
                       {{"name_i18n", {{"uz-Latn", "Uzum"}}}, {"type", "uzum"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string path = "/api/v1/catalog/payment-methods/" + made.body["id"].get<std::string>();
  struct Case {
    std::string role;
    verb method;
    std::string target;
    json body;
    unsigned status;
  };
  const json room = {{"number", "900"}};
  // Writes need the catalog right, which these desk roles lack. Reads of the catalog, the bookable
  // services and the doctors are open to them. Among the roles tried, the payroll list is open
  // only to clinic_admin.
  const std::vector<Case> cases = {
      {"receptionist", verb::post, "/api/v1/catalog/rooms", room, 403},
      {"doctor", verb::post, "/api/v1/catalog/rooms", room, 403},
      {"cashier", verb::patch, path, {{"commission_percent", 2}}, 403},
      {"receptionist", verb::delete_, path, nullptr, 403},
      {"nurse", verb::post, path + "/restore", nullptr, 403},
      {"receptionist", verb::get, "/api/v1/catalog/services", nullptr, 200},
      {"cashier", verb::get, "/api/v1/catalog/payment-methods", nullptr, 200},
      {"doctor", verb::get, "/api/v1/catalog/rooms", nullptr, 200},
      {"staff", verb::get, path + "/history", nullptr, 200},
      {"nurse", verb::get, "/api/v1/services", nullptr, 200},
      {"cashier", verb::get, "/api/v1/doctors", nullptr, 200},
      {"receptionist", verb::get, "/api/v1/doctors/payroll-list", nullptr, 403},
      {"doctor", verb::get, "/api/v1/doctors/payroll-list", nullptr, 403},
      {"clinic_admin", verb::get, "/api/v1/doctors/payroll-list", nullptr, 200},
  };
  for (const auto& k : cases) {
    const auto r = as(k.role, k.method, k.target, k.body);
    EXPECT_EQ(r.status, k.status) << k.role << " " << k.target << " " << r.body;
    if (k.status == 403) {
      EXPECT_EQ(r.body["error"]["code"], "FORBIDDEN");
    }
  }
  // The refused room was not stored, and the refused PATCH left the payment method at version 1.
  EXPECT_EQ(list("rooms", "?q=900")["total"], 0);
  EXPECT_EQ(list("payment-methods", "?q=uzum")["items"][0]["version"], 1);
  // Without credentials the catalog answers 401, not 403.
  EXPECT_EQ(call(port(), verb::get, "/api/v1/catalog/services", nullptr, {}).status, 401u);
}

TEST_F(CatalogTest, SearchIsCaseInsensitiveAlsoBeyondAscii) {
  const auto uzi = list("services", "?q=uzi");
  EXPECT_GE(uzi["total"], 3);
  const auto found = names(uzi["items"]);
  EXPECT_NE(std::find(found.begin(), found.end(), "UZI qorin"), found.end());
  // Spaces around the text are trimmed and case is ignored, so exactly the one service matches.
  EXPECT_EQ(names(list("services", "?q=" + percent_encoded(" UZI QORIN "))["items"]),
            std::vector<std::string>{"UZI qorin"});
  // "%25" decodes to a single '%'. It matches nothing, so it does not act as a match-all pattern.
  EXPECT_EQ(list("services", "?q=%25")["total"], 0);

  ASSERT_EQ(as("clinic_admin", verb::post, "/api/v1/catalog/medications",
               {{"name", "Парацетамол Ўзбек"}, {"price_uzs", 4500}})
                .status,
            201u);
  ASSERT_EQ(as("clinic_admin", verb::post, "/api/v1/catalog/diagnostic-types",
               {{"category_id", "none"},
                {"name_i18n", {{"ru", "Рентген ребер"}, {"uz-Latn", "Ko‘krak qafasi MSKT"}}},
                {"price_uzs", 300000}})
                .status,
            201u);
  struct Search {
    std::string entity;
    std::string text;
    std::vector<std::string> expected;
  };
  // Uppercase Cyrillic, a lowercase Ў, an ASCII apostrophe against the stored ‘, and a prefix
  // typed in capitals each find exactly the one row.
  const std::vector<Search> searches = {
      {"medications", "ПАРАЦЕТ", {"Парацетамол Ўзбек"}},
      {"medications", "ўзбек", {"Парацетамол Ўзбек"}},
      {"diagnostic-types", "ko'krak qafasi mskt", {"Ko‘krak qafasi MSKT"}},
      {"diagnostic-types", "KO‘KRAK QAFASI M", {"Ko‘krak qafasi MSKT"}},
  };
  for (const auto& s : searches)
    EXPECT_EQ(names(list(s.entity, "?q=" + percent_encoded(s.text))["items"]), s.expected)
        << s.text;

  // Page 2 with pageSize 5 is full, so at least ten services exist.
  const auto page = list("services", "?page=2&pageSize=5");
  EXPECT_EQ(page["items"].size(), 5u);
  EXPECT_GE(page["total"], 18);
  // Asking for 100000 rows returns at most 500, or every row if there are fewer.
  EXPECT_EQ(list("services", "?pageSize=100000")["items"].size(),
            std::min<std::size_t>(500, list("services", "")["total"].get<std::size_t>()));
}

TEST_F(CatalogTest, UnderscoreSpellingsAndUnknownKeys) {
  for (const auto& [underscore, hyphen] :
       {std::pair{"lab_tests", "lab-tests"}, std::pair{"diagnostic_types", "diagnostic-types"}}) {
    const auto a = list(underscore, "?pageSize=100");
    const auto b = list(hyphen, "?pageSize=100");
    EXPECT_GE(a["total"], 5) << underscore;
    // Both spellings return identical answers.
    EXPECT_EQ(a, b) << underscore;
    for (const auto& item : a["items"])
      EXPECT_TRUE(item["name"].is_string() && !item["name"].get<std::string>().empty()) << item;
  }
  const auto made = as("clinic_admin", verb::post, "/api/v1/catalog/lab_tests",
                       {{"name_i18n", {{"uz-Latn", "Ferritin"}}}, {"price_uzs", 60000}});
  ASSERT_EQ(made.status, 201u) << made.body;
  EXPECT_EQ(names(list("lab-tests", "?q=ferritin")["items"]), std::vector<std::string>{"Ferritin"});
  // A row created under the underscore spelling can be updated through the hyphen spelling, which
  // shows both name the same store.
  EXPECT_EQ(as("clinic_admin", verb::patch,
               "/api/v1/catalog/lab-tests/" + made.body["id"].get<std::string>() + "?version=1",
               {{"unit", "ng/mL"}})
                .body["version"],
            2);
  const json rooms = list("rooms", "?pageSize=3");
  // Rooms have no name of their own; their number is reported as the name.
  for (const auto& item : rooms["items"])
    EXPECT_EQ(item["name"], item["number"]);

  // A key without rules of its own: one required `name`, other fields kept.
  const auto thing = as("clinic_admin", verb::post, "/api/v1/catalog/my_things",
                        {{"name", "Birinchi"}, {"colour", "sariq"}});
  ASSERT_EQ(thing.status, 201u) << thing.body;
  const auto things = list("my-things");
  ASSERT_EQ(things["total"], 1);
  EXPECT_EQ(things["items"][0]["colour"], "sariq");
  // A dot, capital letters and a 65-character key are each answered as an unknown route with 404.
  const std::vector<std::string> bad_keys = {"Bad.Key", "UPPER", std::string(65, 'a')};
  for (const auto& key : bad_keys) {
    const auto r = as("clinic_admin", verb::get, "/api/v1/catalog/" + key);
    EXPECT_EQ(r.status, 404u) << key;
    EXPECT_EQ(r.body["error"]["code"], "NOT_FOUND");
  }
}

TEST_F(CatalogTest, BookableServicesAreActiveServicesInOrder) {
  const auto r = as("receptionist", verb::get, "/api/v1/services");
  ASSERT_EQ(r.status, 200u) << r.body;
  ASSERT_TRUE(r.body.is_array());
  ASSERT_GE(r.body.size(), 15u);
  // The exact key set of a bookable service. description_i18n is ignored because it may be absent.
  const std::set<std::string> shape = {"id",           "name_i18n",       "price_uzs",
                                       "duration_min", "doctor_required", "category_id",
                                       "sort_order"};
  std::int64_t last_order = std::numeric_limits<std::int64_t>::min();
  std::string uzi_id;
  for (const auto& s : r.body) {
    std::set<std::string> keys;
    for (const auto& [key, value] : s.items())
      if (key != "description_i18n")
        keys.insert(key);
    EXPECT_EQ(keys, shape) << s;
    // Services come in non-decreasing sort_order.
    EXPECT_GE(s["sort_order"].get<std::int64_t>(), last_order);
    last_order = s["sort_order"];
    if (s["name_i18n"]["uz-Latn"] == "UZI qorin")
      uzi_id = s["id"];
  }
  ASSERT_FALSE(uzi_id.empty());

  const auto ultrasound = as("doctor", verb::get, "/api/v1/services?q=uzi");
  EXPECT_GE(ultrasound.body.size(), 3u);
  const std::string category = ultrasound.body[0]["category_id"];
  // The category of the first ultrasound result is used as a filter, and every row returned must
  // belong to it.
  const auto in_category = as("doctor", verb::get, "/api/v1/services?category=" + category);
  EXPECT_GE(in_category.body.size(), 3u);
  for (const auto& s : in_category.body)
    EXPECT_EQ(s["category_id"], category);

  // sort_order -1 puts the new service ahead of the demo services, so it comes first in the
  // bookable list.
  const auto made = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                       {{"name_i18n", {{"uz-Latn", "Vaqtinchalik xizmat"}}},
                        {"price_uzs", 5000},
                        {"sort_order", -1}});
  ASSERT_EQ(made.status, 201u);
  EXPECT_EQ(as("doctor", verb::get, "/api/v1/services").body[0]["id"], made.body["id"]);
  // Once archived, the service no longer appears among the bookable services.
  ASSERT_EQ(as("clinic_admin", verb::delete_,
               "/api/v1/catalog/services/" + made.body["id"].get<std::string>())
                .status,
            204u);
  const json services = as("doctor", verb::get, "/api/v1/services").body;
  for (const auto& s : services)
    EXPECT_NE(s["id"], made.body["id"]);
}

TEST_F(CatalogTest, DemoClinicHasItsCatalogAndDoctors) {
  std::set<std::string> methods;
  const json payment_methods = list("payment-methods");
  for (const auto& m : payment_methods["items"])
    methods.insert(m["type"].get<std::string>());
  for (const auto* type : {"cash", "card", "click", "payme", "humo", "uzcard", "transfer"})
    EXPECT_TRUE(methods.count(type)) << type;
  int wards = 0;
  const json rooms = list("rooms", "?pageSize=200");
  // Other tests of this suite add rooms to the same clinic; the demo's wards are the ones with a
  // tier.
  for (const auto& room : rooms["items"])
    if (room["type"] == "ward" && room.contains("tier")) {
      ++wards;
      EXPECT_TRUE(room["tier"].is_string()) << room;
      ASSERT_TRUE(room["daily_price_uzs"].is_number_integer()) << room;
      EXPECT_GT(room["daily_price_uzs"].get<std::int64_t>(), 0) << room;
    }
  EXPECT_GE(wards, 3);
  // Exactly seven working-hours rows exist in the demo clinic.
  EXPECT_EQ(list("working-hours")["total"], 7);
  for (const auto* entity : {"service-categories", "lab-tests", "diagnostic-categories",
                             "expense-categories", "discount-rules"})
    EXPECT_GE(list(entity)["total"], 3) << entity;

  const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
  ASSERT_EQ(doctors.status, 200u);
  // At least three doctors, each with role doctor and a string id. Two demo doctors are then
  // looked up by full name.
  ASSERT_GE(doctors.body.size(), 3u);
  std::set<std::string> full_names;
  for (const auto& d : doctors.body) {
    EXPECT_EQ(d["role"], "doctor");
    EXPECT_TRUE(d["id"].is_string());
    full_names.insert(d["full_name"].get<std::string>());
  }
  EXPECT_TRUE(full_names.count("Karimov Dilshod Rustamovich"));
  EXPECT_TRUE(full_names.count("Yusupova Malika Anvarovna"));
}

TEST_F(CatalogTest, PayrollListUnderParallelReadsHasNoDuplicates) {
  // Eight clinic_owner requests run at once. Each thread writes only its own slot of replies, so
  // the threads share no other state.
  constexpr int kThreads = 8;
  std::vector<Reply> replies(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([i, &replies] {
        replies[i] = as("clinic_owner", verb::get, "/api/v1/doctors/payroll-list");
      });
  }
  for (const auto& r : replies) {
    ASSERT_EQ(r.status, 200u) << r.body;
    std::set<std::string> ids;
    for (const auto& d : r.body) {
      // insert returns false for an id seen before, which catches a doctor listed twice in the
      // same reply.
      EXPECT_TRUE(ids.insert(d["id"].get<std::string>()).second) << r.body;
      for (const auto* key : {"id", "full_name", "role", "phone", "avatar_url"})
        EXPECT_TRUE(d.contains(key)) << key;
    }
    EXPECT_GE(ids.size(), 3u);
    // Every parallel reply equals the first one, and a later sequential read must match it too.
    EXPECT_EQ(r.body, replies[0].body);
  }
  EXPECT_EQ(as("clinic_owner", verb::get, "/api/v1/doctors/payroll-list").body, replies[0].body);
}

}  // namespace
}  // namespace tulpor::testing
