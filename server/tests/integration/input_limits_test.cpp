// Hostile input against the real binary: over-long texts in every main route group, control
// characters in bodies and queries, impossible and absurd days, too many tags. Each is refused
// with 422 naming the field, and a read-back shows nothing was stored. A worst-case search still
// answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo_clinic.h"

namespace tulpor::testing {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

using clinic::DemoClinicTest;
using clinic::Reply;

// Fixture over the demo clinic that creates one patient per suite, whose id the cases use for
// updates, appointments, queue entries, referrals and checkouts.
class InputLimitsTest : public DemoClinicTest {
 protected:
  // The base suite setup runs first, before any request is made through it.
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    const auto made = as("receptionist", verb::post, "/api/v1/patients",
                         {{"last_name", "Chegarov"}, {"first_name", "Sinov"}});
    // ASSERT inside a static function returns from this function only; the suite then goes on with
    // patient_ empty.
    ASSERT_EQ(made.status, 201u) << made.body;
    patient_ = made.body["id"];
  }
  // Inline so the static needs no definition outside the class and the test bodies can read it
  // directly.
  static inline std::string patient_;
};

std::string letters(std::size_t n, char ch = 'a') {
  return std::string(n, ch);
}

// Each case sends one hostile request and compares a read-back taken before and after it, so a 422
// that still stored something is caught.
TEST_F(InputLimitsTest, HostileRequestsAre422NamingTheFieldAndStoreNothing) {
  struct Case {
    std::string name;
    std::string role;
    verb method;
    std::string target;
    json body;
    std::string field;      // the field details.fieldErrors must name
    std::string read_back;  // a GET whose answer must be the same before and after
  };
  // pageSize=100 keeps recently made patients in the list, and the appointment list starts on the
  // day the appointment cases would book, so a stored row would change either answer.
  const std::string patients = "/api/v1/patients?pageSize=100";
  const std::string appointments = "/api/v1/appointments?from=2030-05-01";
  // Limits implied by the cases: a last name of 101 letters fails where 100 passes in the next
  // test; notes fail at 1001, catalog names at 201, operator names at 121 and tags at 51, and a
  // list of 501 entries fails under a field the catalog does not know.
  const std::vector<Case> cases = {
      {"a 5000-letter search", "receptionist", verb::get, "/api/v1/patients?q=" + letters(5000),
       nullptr, "q", patients},
      {"a NUL in the search", "receptionist", verb::get, "/api/v1/patients?q=Ali%00", nullptr, "q",
       patients},
      {"an escape in the search", "receptionist", verb::get, "/api/v1/patients?q=%1B%5B2J", nullptr,
       "q", patients},
      {"a search that is not UTF-8", "receptionist", verb::get, "/api/v1/patients?q=%C3%28",
       nullptr, "q", patients},
      {"a 900 kB last name",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", letters(900 * 1024)}},
       "last_name",
       patients},
      {"a last name one over its limit",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", letters(101)}},
       "last_name",
       patients},
      {"a NUL in a first name",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", "Aliyev"}, {"first_name", std::string("Va\0li", 5)}},
       "first_name",
       patients},
      {"a line break in a last name",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", "Ali\nyev"}},
       "last_name",
       patients},
      {"30 February as a birth date",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", "Aliyev"}, {"dob", "2023-02-30"}},
       "dob",
       patients},
      {"a birth date in 2999",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", "Aliyev"}, {"dob", "2999-01-01"}},
       "dob",
       patients},
      {"a birth date before 1900",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", "Aliyev"}, {"dob", "1899-12-31"}},
       "dob",
       patients},
      {"a birth date in 2999 on update",
       "receptionist",
       verb::patch,
       "/api/v1/patients/" + patient_,
       {{"dob", "2999-01-01"}},
       "dob",
       "/api/v1/patients/" + patient_},
      {"51 tags",
       "receptionist",
       verb::post,
       "/api/v1/patients",
       {{"last_name", "Aliyev"}, {"tags", std::vector<std::string>(51, "vip")}},
       "tags",
       patients},
      {"an appointment note over its limit",
       "receptionist",
       verb::post,
       "/api/v1/appointments",
       {{"patient_id", patient_},
        {"scheduled_at", "2030-05-01T09:00:00Z"},
        {"notes", letters(1001)}},
       "notes",
       appointments},
      {"an appointment in 2999",
       "receptionist",
       verb::post,
       "/api/v1/appointments",
       {{"patient_id", patient_}, {"scheduled_at", "2999-05-01T09:00:00Z"}},
       "scheduled_at",
       appointments},
      {"an appointment list from 30 February", "receptionist", verb::get,
       "/api/v1/appointments?from=2030-02-30", nullptr, "from", appointments},
      {"a queue board of 2999", "receptionist", verb::get, "/api/v1/queues/kanban?date=2999-01-01",
       nullptr, "date", "/api/v1/queues"},
      {"a queue note over its limit",
       "receptionist",
       verb::post,
       "/api/v1/queues",
       {{"patient_id", patient_}, {"notes", letters(1001)}},
       "notes",
       "/api/v1/queues"},
      {"a referral note over its limit",
       "doctor",
       verb::post,
       "/api/v1/referrals",
       {{"patient_id", patient_}, {"referral_kind", "service"}, {"notes", letters(1001)}},
       "notes",
       "/api/v1/referrals"},
      {"a catalog name over its limit",
       "clinic_admin",
       verb::post,
       "/api/v1/catalog/insurance-companies",
       {{"name", letters(201)}},
       "name",
       "/api/v1/catalog/insurance-companies"},
      {"a NUL in a catalog name",
       "clinic_admin",
       verb::post,
       "/api/v1/catalog/insurance-companies",
       {{"name", std::string("Sug\0urta", 8)}},
       "name",
       "/api/v1/catalog/insurance-companies"},
      {"a holiday on 30 February",
       "clinic_admin",
       verb::post,
       "/api/v1/catalog/holidays",
       {{"date", "2027-02-30"}, {"name_i18n", {{"uz-Latn", "Bayram"}}}},
       "date",
       "/api/v1/catalog/holidays"},
      {"a catalog field the catalog does not know, too long",
       "clinic_admin",
       verb::post,
       "/api/v1/catalog/insurance-companies",
       {{"name", "Sug'urta"}, {"extra", letters(100001)}},
       "extra",
       "/api/v1/catalog/insurance-companies"},
      {"a list of 501 entries anywhere",
       "clinic_admin",
       verb::post,
       "/api/v1/catalog/insurance-companies",
       {{"name", "Sug'urta"}, {"extra", std::vector<int>(501, 1)}},
       "extra",
       "/api/v1/catalog/insurance-companies"},
      {"an operator name over its limit",
       "clinic_admin",
       verb::post,
       "/api/v1/shift-operators",
       {{"full_name", letters(121)}, {"pin", "4826"}},
       "full_name",
       "/api/v1/shift-operators"},
      {"a tab in an operator name",
       "clinic_admin",
       verb::post,
       "/api/v1/shift-operators",
       {{"full_name", "Kamola\tIsmoilova"}, {"pin", "4826"}},
       "full_name",
       "/api/v1/shift-operators"},
      {"a schedule day of 2999", "clinic_admin", verb::get,
       "/api/v1/shift-schedules/for-date?date=2999-01-01", nullptr, "date",
       "/api/v1/shift-schedules"},
      {"a printer name over its limit",
       "clinic_admin",
       verb::post,
       "/api/v1/thermal-printers",
       {{"name", letters(101)}, {"connection", "network"}, {"ip_address", "10.0.0.9"}},
       "name",
       "/api/v1/thermal-printers"},
      {"a new patient at checkout born in 2999",
       "receptionist",
       verb::post,
       "/api/v1/reception/checkout",
       {{"patient", {{"last_name", "Aliyev"}, {"first_name", "Vali"}, {"dob", "2999-01-01"}}}},
       "patient.dob",
       patients},
      {"a checkout note over its limit",
       "receptionist",
       verb::post,
       "/api/v1/reception/checkout",
       {{"patient", {{"id", patient_}}}, {"notes", letters(1001)}},
       "notes",
       "/api/v1/reception/open-debts?patient_id=" + patient_},
  };
  for (const auto& c : cases) {
    // The read-back must answer 200 before anything is sent, otherwise there is nothing to compare
    // against afterwards.
    const Reply before = as(c.role, verb::get, c.read_back);
    ASSERT_EQ(before.status, 200u) << c.name << ": " << before.body;
    const Reply r = as(c.role, c.method, c.target, c.body);
    EXPECT_EQ(r.status, 422u) << c.name << ": " << r.body;
    EXPECT_EQ(r.body["error"]["code"], "VALIDATION_ERROR") << c.name;
    const json& fields = r.body["error"]["details"]["fieldErrors"];
    // ASSERT stops the whole test at the first case whose field is missing, because indexing it
    // below would read an absent key.
    ASSERT_TRUE(fields.contains(c.field)) << c.name << ": " << r.body;
    // at(0) takes the first message listed for the field and throws if the list is empty.
    EXPECT_FALSE(fields[c.field].at(0).get<std::string>().empty()) << c.name;
    // The whole body is compared, so an extra row, a changed total or an altered field all fail
    // the case.
    EXPECT_EQ(as(c.role, verb::get, c.read_back).body, before.body) << c.name;
  }
}

// Values exactly at each bound pass: 100-letter names, a leap day, 1900-01-01 as the first birth
// date, 50 tags, and tab and newline inside notes.
TEST_F(InputLimitsTest, TheBoundsThemselvesPass) {
  struct Case {
    std::string name;
    json body;
  };
  const std::vector<Case> cases = {
      {"names at their limit", {{"last_name", letters(100)}, {"first_name", letters(100)}}},
      {"a leap day", {{"last_name", "Kabisa"}, {"dob", "2024-02-29"}}},
      {"the first birth date", {{"last_name", "Keksa"}, {"dob", "1900-01-01"}}},
      {"50 tags", {{"last_name", "Teglar"}, {"tags", std::vector<std::string>(50, "vip")}}},
      {"notes of several lines", {{"last_name", "Izoh"}, {"referral_notes", "bir\nikki\tuch"}}},
  };
  for (const auto& c : cases) {
    const Reply r = as("receptionist", verb::post, "/api/v1/patients", c.body);
    EXPECT_EQ(r.status, 201u) << c.name << ": " << r.body;
    // Each key sent comes back with the same value, so a value at its limit is stored whole and
    // not cut or trimmed.
    for (const auto& [key, value] : c.body.items())
      EXPECT_EQ(r.body[key], value) << c.name << ": " << key;
  }
}

// A query of one letter repeated a hundred times matches the trigram index at every position of
// every name full of that letter; the search still answers, and finds exactly them.
TEST_F(InputLimitsTest, AWorstCaseSearchStillAnswers) {
  // 40 patients whose last name is 100 'o', told apart by first names N0 to N39.
  for (int i = 0; i < 40; ++i) {
    const Reply r = as("receptionist", verb::post, "/api/v1/patients",
                       {{"last_name", letters(100, 'o')}, {"first_name", "N" + std::to_string(i)}});
    ASSERT_EQ(r.status, 201u) << r.body;
  }
  // 40 more with 60 'o' and first names Q0 to Q39; a 60-letter name cannot contain a 100-letter
  // query.
  for (int i = 0; i < 40; ++i) {
    const Reply r = as("receptionist", verb::post, "/api/v1/patients",
                       {{"last_name", letters(60, 'o')}, {"first_name", "Q" + std::to_string(i)}});
    ASSERT_EQ(r.status, 201u) << r.body;
  }
  const Reply full = as("receptionist", verb::get, "/api/v1/patients?q=" + letters(100, 'o'));
  ASSERT_EQ(full.status, 200u) << full.body;
  // Only the 100-letter names contain a run of 100 'o', so 40 and not 80.
  EXPECT_EQ(full.body["total"], 40);
  const Reply shorter = as("receptionist", verb::get, "/api/v1/patients?q=" + letters(60, 'o'));
  ASSERT_EQ(shorter.status, 200u) << shorter.body;
  // A run of 60 'o' sits inside both groups: 40 + 40 = 80.
  EXPECT_EQ(shorter.body["total"], 80);
  // Four words: 20 'o', "q", 60 'o' and "O"; all four are in a Q name, while no N name contains
  // "q", so the test expects words to combine so each must match, with case ignored (q finds Q, O
  // finds o).
  const Reply words =
      as("receptionist", verb::get,
         "/api/v1/patients?q=" + letters(20, 'o') + "%20q%20" + letters(60, 'o') + "%20O");
  ASSERT_EQ(words.status, 200u) << words.body;
  EXPECT_EQ(words.body["total"], 40);

  // A clinic with one patient: the index names far more rows (the first clinic's) than the
  // clinic has, so its rows are read one by one, and the answer is the same.
  const std::string other = clinic_->found_clinic("limits@delta.uz", "limits-delta");
  // 80 'o' holds the 60-letter query, so this one patient is a match in its own clinic.
  ASSERT_EQ(clinic::call(port(), verb::post, "/api/v1/patients",
                         {{"last_name", letters(80, 'o')}, {"first_name", "Delta"}}, other)
                .status,
            201u);
  const Reply theirs =
      clinic::call(port(), verb::get, "/api/v1/patients?q=" + letters(60, 'o'), nullptr, other);
  ASSERT_EQ(theirs.status, 200u) << theirs.body;
  // One, not 81: the 80 matching rows of the first clinic stay out of this clinic's answer.
  EXPECT_EQ(theirs.body["total"], 1);
}

}  // namespace
}  // namespace tulpor::testing
