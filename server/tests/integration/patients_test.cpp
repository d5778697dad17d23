// The patients group against the real binary: create, read, search by name and by phone, update,
// archive; refused bodies (422 naming the field, nothing stored); permissions. Another clinic
// reaching none of them: route_tables_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "demo_clinic.h"

namespace tulpor::testing {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

using clinic::call;
using clinic::DemoClinicTest;
using clinic::Reply;

// The fixture only adds a helper for list queries. All tests share the suite's clinic, so patients
// made in one test stay in later ones.
class PatientsTest : public DemoClinicTest {
 protected:
  // A list query's full names, in order.
  static std::vector<std::string> names(const std::string& role, const std::string& query) {
    // The query is appended as given, so callers must percent-encode it.
    const auto r = as(role, verb::get, "/api/v1/patients" + query);
    EXPECT_EQ(r.status, 200u) << r.body;
    std::vector<std::string> out;
    for (const auto& item : r.body["items"])
      out.push_back(item["full_name"]);
    return out;
  }
};

TEST_F(PatientsTest, CreateGetSearchUpdateArchive) {
  // The body carries extras the server must not take: spaces around last_name, a full_name beside
  // the name parts, loyalty_points and a foreign clinic_id. The checks below show the name trimmed
  // and built from the parts, the points at 0 and the clinic set by the server.
  const auto made = as("receptionist", verb::post, "/api/v1/patients",
                       {{"last_name", " Qodirova "},
                        {"first_name", "Dilnoza"},
                        {"patronymic", "Anvarovna"},
                        {"phone", "+998 90 123-45-67"},
                        {"gender", "female"},
                        {"referral_source", "instagram"},
                        {"full_name", "ignored when parts are given"},
                        {"loyalty_points", 500},
                        {"clinic_id", "11111111-2222-4333-8444-555555555555"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string id = made.body["id"];
  EXPECT_EQ(made.body["full_name"], "Qodirova Dilnoza Anvarovna");
  EXPECT_EQ(made.body["loyalty_points"], 0);
  EXPECT_EQ(made.body["tags"], json::array());
  EXPECT_EQ(made.body["email"], nullptr);
  EXPECT_NE(made.body["clinic_id"], "11111111-2222-4333-8444-555555555555");

  // A nurse reads it too, without the protected fields (rights_test.cpp has every role).
  const auto got = as("doctor", verb::get, "/api/v1/patients/" + id);
  ASSERT_EQ(got.status, 200u);
  // The doctor's view is the whole record, identical to the create reply.
  EXPECT_EQ(got.body, made.body);
  const auto nursed = as("nurse", verb::get, "/api/v1/patients/" + id);
  ASSERT_EQ(nursed.status, 200u);
  EXPECT_EQ(nursed.body["full_name"], made.body["full_name"]);
  // The nurse's view keeps full_name, but phone comes back null.
  EXPECT_EQ(nursed.body["phone"], nullptr);

  // A second patient, so that phone and page searches can tell two rows apart.
  as("receptionist", verb::post, "/api/v1/patients",
     {{"last_name", "Karimov"}, {"first_name", "Aziz"}, {"phone", "+998 91 555 00 11"}});

  struct Search {
    std::string query;
    std::vector<std::string> expected;
  };
  // "1234567" matches the phone's digits across its spaces and dash. "+998 91" matches only
  // Karimov, while "998" matches both, ordered by full name. "%" is taken as a literal character,
  // so it matches nothing. The two single-row pages follow the same order.
  const std::vector<Search> searches = {
      {"?q=qodir", {"Qodirova Dilnoza Anvarovna"}},
      {"?q=DILNOZA", {"Qodirova Dilnoza Anvarovna"}},
      {"?q=1234567", {"Qodirova Dilnoza Anvarovna"}},
      {"?q=%2B998%2091", {"Karimov Aziz"}},
      {"?q=998", {"Karimov Aziz", "Qodirova Dilnoza Anvarovna"}},
      {"?q=%25", {}},
      {"?q=nobody", {}},
      {"?page=1&pageSize=1", {"Karimov Aziz"}},
      {"?page=2&pageSize=1", {"Qodirova Dilnoza Anvarovna"}},
  };
  for (const auto& s : searches)
    EXPECT_EQ(names("doctor", s.query), s.expected) << s.query;
  const auto listed = as("doctor", verb::get, "/api/v1/patients?pageSize=1");
  // total counts every match, not just the one row on the page.
  EXPECT_EQ(listed.body["total"], 2);
  // A list item carries 5 fields, fewer than the full record.
  EXPECT_EQ(listed.body["items"][0].size(), 5u) << listed.body;

  // PATCH changes only the fields sent. The full name is rebuilt from the new first name, and
  // phone and gender keep their values.
  const auto changed = as("receptionist", verb::patch, "/api/v1/patients/" + id,
                          {{"first_name", "Dilfuza"}, {"email", "dilfuza@mail.uz"}});
  ASSERT_EQ(changed.status, 200u) << changed.body;
  EXPECT_EQ(changed.body["full_name"], "Qodirova Dilfuza Anvarovna");
  EXPECT_EQ(changed.body["email"], "dilfuza@mail.uz");
  EXPECT_EQ(changed.body["phone"], "+998 90 123-45-67");
  EXPECT_EQ(changed.body["gender"], "female");
  EXPECT_EQ(names("doctor", "?q=dilfuza"), std::vector<std::string>{"Qodirova Dilfuza Anvarovna"});

  // Delete archives the patient. Afterwards get, a second delete and patch each answer 404, and
  // search leaves the patient out.
  EXPECT_EQ(as("clinic_owner", verb::delete_, "/api/v1/patients/" + id).status, 204u);
  EXPECT_EQ(as("doctor", verb::get, "/api/v1/patients/" + id).status, 404u);
  EXPECT_EQ(as("clinic_owner", verb::delete_, "/api/v1/patients/" + id).status, 404u);
  EXPECT_EQ(
      as("receptionist", verb::patch, "/api/v1/patients/" + id, {{"city", "Samarqand"}}).status,
      404u);
  EXPECT_EQ(names("doctor", "?q=qodirova"), std::vector<std::string>{});
}

TEST_F(PatientsTest, BadBodiesAre422NamingTheFieldAndStoreNothing) {
  struct Case {
    verb method;
    json body;
    std::string field;
  };
  // Each case must be refused naming exactly this one field. Sending only last_name, or nothing,
  // is reported on full_name, and a one-letter full_name is refused as well.
  const std::vector<Case> cases = {
      {verb::post, {{"last_name", "Ali"}, {"email", ""}}, "email"},
      {verb::post, {{"full_name", "A"}}, "full_name"},
      {verb::post, {{"last_name", "A"}}, "full_name"},
      {verb::post, json::object(), "full_name"},
      {verb::post, {{"last_name", "Aliyev"}, {"gender", "M"}}, "gender"},
      {verb::post, {{"last_name", "Aliyev"}, {"tags", "vip"}}, "tags"},
      {verb::post, {{"last_name", "Aliyev"}, {"referral_partner_id", "42"}}, "referral_partner_id"},
      {verb::post, {{"last_name", 7}}, "last_name"},
  };
  // The total taken before the refused posts proves none of them stored a row.
  const auto before = as("doctor", verb::get, "/api/v1/patients").body["total"];
  for (const auto& k : cases) {
    const auto r = as("receptionist", k.method, "/api/v1/patients", k.body);
    EXPECT_EQ(r.status, 422u) << k.body;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR") << k.body;
    EXPECT_FALSE(r.body["error"]["message"].get<std::string>().empty());
    const auto& fields = r.body["error"]["details"]["fieldErrors"];
    ASSERT_TRUE(fields.contains(k.field)) << r.body;
    EXPECT_EQ(fields.size(), 1u) << r.body;
    EXPECT_FALSE(fields[k.field].empty());
  }
  // A JSON array as the body is refused outright.
  const auto list_body = as("receptionist", verb::post, "/api/v1/patients", json::array());
  EXPECT_EQ(list_body.status, 422u);
  EXPECT_EQ(as("doctor", verb::get, "/api/v1/patients").body["total"], before);

  const auto made =
      as("receptionist", verb::post, "/api/v1/patients", {{"full_name", "Bek Tursunov"}});
  ASSERT_EQ(made.status, 201u) << made.body;
  const std::string id = made.body["id"];
  // A valid city next to a bad email: the whole patch is refused, and the read below shows city
  // still null.
  const auto bad = as("receptionist", verb::patch, "/api/v1/patients/" + id,
                      {{"city", "Buxoro"}, {"email", "not-an-address"}});
  EXPECT_EQ(bad.status, 422u);
  EXPECT_TRUE(bad.body["error"]["details"]["fieldErrors"].contains("email")) << bad.body;
  EXPECT_EQ(as("doctor", verb::get, "/api/v1/patients/" + id).body["city"], nullptr);

  // Zero, negative and non-numeric paging values are refused as validation errors, not ignored.
  for (const auto& query : {"?page=0", "?pageSize=abc", "?page=-1"}) {
    const auto r = as("doctor", verb::get, std::string("/api/v1/patients") + query);
    EXPECT_EQ(r.status, 422u) << query;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR") << query;
  }
}

TEST_F(PatientsTest, EachActionNeedsItsPermission) {
  const auto made =
      as("receptionist", verb::post, "/api/v1/patients", {{"full_name", "Olim Rasulov"}});
  ASSERT_EQ(made.status, 201u);
  const std::string path = "/api/v1/patients/" + made.body["id"].get<std::string>();
  struct Case {
    std::string role;
    verb method;
    std::string target;
    json body;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"nurse", verb::post, "/api/v1/patients", {{"full_name", "Yangi Bemor"}}, 403},
      {"cashier", verb::patch, path, {{"city", "Xiva"}}, 403},
      {"receptionist", verb::delete_, path, nullptr, 403},
      {"doctor", verb::delete_, path, nullptr, 403},
      {"staff", verb::get, path, nullptr, 200},
      {"doctor", verb::patch, path, {{"city", "Xiva"}}, 200},
  };
  for (const auto& k : cases) {
    const auto r = as(k.role, k.method, k.target, k.body);
    EXPECT_EQ(r.status, k.status) << k.role << " " << k.target << " " << r.body;
    if (k.status == 403) {
      EXPECT_EQ(r.body["error"]["code"], "FORBIDDEN");
    }
  }
  // No credentials at all gives 401, not 403.
  EXPECT_EQ(call(port(), verb::get, "/api/v1/patients", nullptr, {}).status, 401u);
  // The nurse may list and search even though creating is forbidden; "Olim Rasulov" exists only
  // from this test.
  EXPECT_EQ(as("nurse", verb::get, "/api/v1/patients?q=olim").body["total"], 1);
}

// The search reads a trigram index for texts of three characters or more and the plain indexes
// for shorter ones; both must find the same rows, follow renames and number changes, and leave
// out archived patients and other clinics.
TEST_F(PatientsTest, SearchFindsTheSameRowsThroughTheIndexAndWithout) {
  // Returns an empty id if the reply has none, so a failed create shows up as a failed check
  // instead of an exception.
  const auto make = [](const json& body) {
    const auto r = as("receptionist", verb::post, "/api/v1/patients", body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body.value("id", "");
  };
  // Phones are written in several formats so the digit searches below have to ignore spaces,
  // brackets, dashes and the plus sign.
  make({{"last_name", "Xudoyberdiyev"}, {"first_name", "Sardor"}, {"phone", "+998 97 410-20-30"}});
  const std::string renamed =
      make({{"full_name", "Xudoyqulova Mavluda"}, {"phone", "97 410 55 66"}});
  make({{"full_name", "Ro'zimatova Xurshida"}, {"phone", "+998 (95) 777-01-02"}});
  make({{"full_name", "Каримова Ғулнора"}, {"phone", "+998 99 333 44 55"}});
  // The archived patient and the other clinic's patient both match "xudoy" and the 97 410 digits;
  // they must never be listed.
  const std::string archived =
      make({{"full_name", "Xudoynazarov Arxiv"}, {"phone", "97 410 99 99"}});
  ASSERT_EQ(as("clinic_owner", verb::delete_, "/api/v1/patients/" + archived).status, 204u);
  const std::string other = clinic_->found_clinic("search@beta.uz", "search-beta");
  ASSERT_EQ(call(port(), verb::post, "/api/v1/patients",
                 {{"full_name", "Xudoyberdiyeva Boshqa"}, {"phone", "97 410 20 31"}}, other)
                .status,
            201u);

  struct Search {
    std::string query;
    std::vector<std::string> expected;
  };
  const std::vector<Search> before = {
      {"?q=XUDOY", {"Xudoyberdiyev Sardor", "Xudoyqulova Mavluda"}},
      {"?q=xudoyb", {"Xudoyberdiyev Sardor"}},
      {"?q=%20yberdiyev%20S%20", {"Xudoyberdiyev Sardor"}},  // trimmed, then inside the name
      {"?q=ro'zi", {"Ro'zimatova Xurshida"}},
      {"?q=%22%27", {}},  // quote characters are text, not index syntax
      {"?q=a%22b", {}},
      {"?q=%D2%92%D1%83%D0%BB%D0%BD", {"Каримова Ғулнора"}},  // "Ғулн"
      {"?q=%D2%92%D1%83", {"Каримова Ғулнора"}},              // "Ғу"
      {"?q=97410", {"Xudoyberdiyev Sardor", "Xudoyqulova Mavluda"}},
      {"?q=%2B998%2097%20410-20", {"Xudoyberdiyev Sardor"}},
      {"?q=(95)%20777", {"Ro'zimatova Xurshida"}},
      {"?q=0102", {"Ro'zimatova Xurshida"}},
      {"?q=arxiv", {}},
      {"?q=boshqa", {}},
  };
  // "97410" finds the two active numbers with those digits, whatever their separators, but neither
  // excluded one. "0102" matches the tail of 777-01-02.
  for (const auto& s : before)
    EXPECT_EQ(names("doctor", s.query), s.expected) << s.query;
  // Short queries go past the index; they still see only this clinic's active patients.
  const auto short_query = names("doctor", "?q=Xu&pageSize=100");
  EXPECT_EQ(std::count(short_query.begin(), short_query.end(), "Xudoynazarov Arxiv"), 0);
  EXPECT_EQ(std::count(short_query.begin(), short_query.end(), "Xudoyberdiyeva Boshqa"), 0);
  EXPECT_EQ(std::count(short_query.begin(), short_query.end(), "Xudoyqulova Mavluda"), 1);

  // Page and total over indexed results.
  const auto page = as("doctor", verb::get, "/api/v1/patients?q=xudoy&pageSize=1&page=2");
  // The total counts both matches, and page 2 holds the second in name order.
  EXPECT_EQ(page.body["total"], 2);
  ASSERT_EQ(page.body["items"].size(), 1u);
  EXPECT_EQ(page.body["items"][0]["full_name"], "Xudoyqulova Mavluda");

  // A rename and a new number move the patient in the index too.
  ASSERT_EQ(as("receptionist", verb::patch, "/api/v1/patients/" + renamed,
               {{"full_name", "Toshpo'latova Mavluda"}, {"phone", "+998 93 000 11 22"}})
                .status,
            200u);
  // After the rename and the new number, neither the old name nor the old digits find the patient.
  EXPECT_EQ(names("doctor", "?q=xudoyq"), std::vector<std::string>{});
  EXPECT_EQ(names("doctor", "?q=toshpo"), std::vector<std::string>{"Toshpo'latova Mavluda"});
  EXPECT_EQ(names("doctor", "?q=9741055"), std::vector<std::string>{});
  EXPECT_EQ(names("doctor", "?q=930001122"), std::vector<std::string>{"Toshpo'latova Mavluda"});
}

TEST_F(PatientsTest, SearchIgnoresWordOrderLetterCaseAndApostropheForm) {
  // A clinic of its own, so the names of other tests cannot match.
  const std::string owner = clinic_->found_clinic("order@search.uz", "search-order");
  const auto make = [&](const json& body) {
    // ASSERT is allowed here because the lambda returns void.
    ASSERT_EQ(call(port(), verb::post, "/api/v1/patients", body, owner).status, 201u) << body;
  };
  make({{"last_name", "Toshmatov"}, {"first_name", "Bekzod"}, {"patronymic", "Anvarovich"}});
  make({{"full_name", "Bekzodova Malika"}});
  make({{"last_name", "Қодиров"}, {"first_name", "Бекзод"}});
  make({{"full_name", "G‘ulomova O‘g‘iloy"}});  // typographic apostrophes (U+2018)
  // pageSize=100 lists every match in the owner's clinic on one page.
  const auto found = [&](const std::string& q) {
    const auto r = call(port(), verb::get, "/api/v1/patients?pageSize=100&q=" + q, nullptr, owner);
    EXPECT_EQ(r.status, 200u) << r.body;
    std::vector<std::string> out;
    for (const auto& item : r.body["items"])
      out.push_back(item["full_name"]);
    return out;
  };
  const std::string toshmatov = "Toshmatov Bekzod Anvarovich";
  const std::string qodirov = "Қодиров Бекзод";
  const std::string gulomova = "G‘ulomova O‘g‘iloy";
  struct Search {
    std::string q;  // percent-encoded
    std::vector<std::string> expected;
  };
  // Every word of the query must match some part of the name, in any order and any case. Latin and
  // Cyrillic letters do not match each other, and the three apostrophe forms match one another.
  const std::vector<Search> searches = {
      {"Bekzod%20Toshmatov", {toshmatov}},  // first name first
      {"toshmatov%20BEKZOD", {toshmatov}},  // last name first, any case
      {"anvarovich%20bekzod%20toshmatov", {toshmatov}},
      {"bek%20tosh", {toshmatov}},                  // parts of words
      {"be%20to", {toshmatov}},                     // short parts: no index, same rows
      {"bekzod", {"Bekzodova Malika", toshmatov}},  // Cyrillic "Бекзод" is not "bekzod"
      {"Bekzod%20Karimov", {}},                     // every word must match
      {"%D0%B1%D0%B5%D0%BA%D0%B7%D0%BE%D0%B4", {qodirov}},  // "бекзод"
      {"%D0%91%D0%95%D0%9A%D0%97%D0%9E%D0%94%20%D2%9A%D0%9E%D0%94%D0%98%D0%A0%D0%9E%D0%92",
       {qodirov}},                                          // "БЕКЗОД ҚОДИРОВ"
      {"%D2%9B%D0%BE%D0%B4", {qodirov}},                    // "қод": Uzbek Қ in lower case
      {"%D2%9B%D0%BE", {qodirov}},                          // "қо": short, no index
      {"g'ulomova", {gulomova}},                            // ASCII apostrophe
      {"G%CA%BBULOMOVA%20o%CA%BBg%CA%BBiloy", {gulomova}},  // ʻ (U+02BB), upper case
      {"o%E2%80%99g%E2%80%99i", {gulomova}},                // ’ (U+2019)
  };
  for (const auto& s : searches)
    EXPECT_EQ(found(s.q), s.expected) << s.q;

  // The text is bounded: 100 characters (Cyrillic ones count once) pass, 101 are refused.
  std::string hundred;
  // Each "%D0%B1" is one two-byte Cyrillic letter, so 100 characters take 200 bytes and still
  // pass; the limit counts characters, not bytes.
  for (int i = 0; i < 100; ++i)
    hundred += "%D0%B1";
  EXPECT_EQ(call(port(), verb::get, "/api/v1/patients?q=" + hundred, nullptr, owner).status, 200u);
  const auto refused =
      call(port(), verb::get, "/api/v1/patients?q=" + hundred + "x", nullptr, owner);
  EXPECT_EQ(refused.status, 422u) << refused.body;
  EXPECT_TRUE(refused.body["error"]["details"]["fieldErrors"].contains("q")) << refused.body;
}

}  // namespace
}  // namespace tulpor::testing
