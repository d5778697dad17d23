// The doctor workspace against the real binary: consultation notes (one draft per patient and
// doctor, even when saves race; a signed note never changes), vital signs (append-only, bounded,
// critical values named), the workspace bound to the signed-in doctor and the clinic, the day's
// queue worked through the queue routes, history, file records on the file store's objects,
// templates, the patient's money and the doctor's income recomputed from the ledger, and the
// ICD-10 search over the compiled classification.
#include <gtest/gtest.h>

#include <thread>

#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Price of the one catalog service the day's test sells. It is used as the line's price, as the
// opening debt and as the least income expected. With the 50000 desk payment, 120000 - 50000
// leaves a debt of 70000.
constexpr std::int64_t kPrice = 120000;

// Adds what the doctor tests share to the suite's one DemoClinic: the second doctor's id and
// token, the owner token of a second clinic, and the demo clinic's id. All of it is static and set
// once per suite.
class DoctorWorkspaceTest : public DemoClinicTest {
 protected:
  // The base SetUpTestSuite must run first because it creates clinic_, which every later step
  // uses. A failing ASSERT here returns from this function early, leaving the later statics empty.
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    doctor_ = clinic_->user_id("doctor");
    // Any doctor in the receptionist's list whose id differs from the fixture's doctor becomes
    // other_doctor_. With more than two doctors, the last such entry in the list wins.
    const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
    ASSERT_EQ(doctors.status, 200u) << doctors.body;
    for (const auto& d : doctors.body)
      if (d["id"] != doctor_)
        other_doctor_ = d["id"];
    // Every cross-doctor check below needs a second doctor, so the suite stops here without one.
    ASSERT_FALSE(other_doctor_.empty());
    // The second doctor signed in too (the fixture signs in the first account of each role).
    for (const auto& a : clinic_->accounts_file())
      if (a.value("role", "") == "doctor" && a.contains("email")) {
        // Signs in every doctor account that has an email, using the password grant. An empty
        // bearer sends no Authorization header. Only the reply whose user id matches other_doctor_
        // keeps its token.
        const auto s = call(port(), verb::post, "/auth/v1/token?grant_type=password",
                            {{"email", a["email"]}, {"password", a["password"]}}, {});
        ASSERT_EQ(s.status, 200u) << s.body;
        if (s.body["user"]["id"] == other_doctor_)
          other_token_ = s.body["access_token"];
      }
    ASSERT_FALSE(other_token_.empty());
    // beta_ is the owner's token in a separate clinic founded through sign-up. The isolation
    // checks use it in both directions.
    beta_ = clinic_->found_clinic("owner@doctor-beta.test", "doctor-beta");
    // The fixture exposes no clinic id, so it is read off a freshly made patient's record. The
    // file-record test builds the storage folder from it.
    const std::string someone = make_patient(*clinic_, "Anvar Qosimov");
    clinic_id_ = as("receptionist", verb::get, "/api/v1/patients/" + someone).body["clinic_id"];
    ASSERT_FALSE(clinic_id_.empty());
  }

  // Goes through call() with the stored token, because DemoClinic::as only knows the first account
  // of each role.
  static Reply as_other_doctor(verb method, const std::string& target, const json& body = nullptr) {
    return call(port(), method, target, body, other_token_);
  }
  // Every consultation save goes to the same route. Whether the note is signed depends only on a
  // "sign" field in the body.
  static Reply save(const json& body, const std::string& role = "doctor") {
    return as(role, verb::post, "/api/v1/doctor/consultation", body);
  }
  // Uses EXPECT rather than ASSERT so it can return a value. On a failed status the body is still
  // returned, and the caller's checks fail on it.
  static json clinical(const std::string& patient) {
    const auto r = as("doctor", verb::get, "/api/v1/doctor/patients/" + patient + "/clinical");
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
  // Reads the store directly, below the API, so it also counts rows the routes hide from a doctor.
  // Binds one string to ?1 and reads column 0 of the first row. The query must return exactly one
  // integer row, because step()'s result is not checked.
  static std::int64_t count_rows(const std::string& sql, const std::string& bind) {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare(sql);
    s.bind(1, bind);
    s.step();
    return s.column_int(0);
  }

  // Set once in SetUpTestSuite and only read by the tests.
  static inline std::string doctor_, other_doctor_, other_token_, beta_, clinic_id_;
};

// Traces one note's life: a draft updated in place, refused signing attempts, signing, then a
// fresh draft that is itself signed.
TEST_F(DoctorWorkspaceTest, DraftSavesUpdateOneNoteAndASignedNoteNeverChanges) {
  const std::string patient = make_patient(*clinic_, "Nodira Soliyeva");
  // No "sign" field, so this creates the draft for this patient and doctor.
  const auto first = save({{"patient_id", patient}, {"soap_subjective", "Bosh og‘rig‘i"}});
  ASSERT_EQ(first.status, 200u) << first.body;
  EXPECT_EQ(first.body["is_final"], false);
  // A second unsigned save by the same doctor for the same patient updates that draft, so the ids
  // match. A lowercase code is accepted on a draft.
  const auto second = save({{"patient_id", patient},
                            {"soap_subjective", "Bosh og‘rig‘i, 3 kun"},
                            {"diagnosis_code", "j06"}});
  ASSERT_EQ(second.status, 200u) << second.body;
  EXPECT_EQ(second.body["id"], first.body["id"]);

  // Signing needs a known diagnosis code; a refused save changes nothing.
  for (const json& code : {json(nullptr), json("Q99.99"), json("ZZZ")}) {
    // Tries a null, an unknown and a malformed code in turn. Each must be refused with 422 and a
    // field error on diagnosis_code.
    const auto r = save({{"patient_id", patient}, {"sign", true}, {"diagnosis_code", code}});
    EXPECT_EQ(r.status, 422u) << code;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains("diagnosis_code")) << r.body;
  }
  // Signing with a known code finalizes the existing draft: same id, is_final true and a signed_at
  // string.
  const auto signed_note = save({{"patient_id", patient},
                                 {"soap_subjective", "Bosh og‘rig‘i, 3 kun"},
                                 {"soap_plan", "Dam olish"},
                                 {"diagnosis_code", "J06"},
                                 {"diagnosis_text", "O‘RVI"},
                                 {"sign", true}});
  ASSERT_EQ(signed_note.status, 200u) << signed_note.body;
  EXPECT_EQ(signed_note.body["id"], first.body["id"]);
  EXPECT_EQ(signed_note.body["is_final"], true);
  EXPECT_TRUE(signed_note.body["signed_at"].is_string());

  // A later save, signed or not, is a new note; the signed one stays as signed.
  const auto after = save({{"patient_id", patient}, {"soap_plan", "Boshqa reja"}});
  ASSERT_EQ(after.status, 200u) << after.body;
  // Once the note is signed, the next save cannot reuse it, so a new id appears.
  EXPECT_NE(after.body["id"], first.body["id"]);
  // Signing while a draft exists finalizes that draft rather than adding a third note. This is why
  // exactly two notes are expected below.
  const auto resigned = save(
      {{"patient_id", patient}, {"soap_plan", "Qayta"}, {"diagnosis_code", "J06"}, {"sign", true}});
  ASSERT_EQ(resigned.status, 200u);
  EXPECT_EQ(resigned.body["id"], after.body["id"]);
  const json notes = clinical(patient)["notes"];
  ASSERT_EQ(notes.size(), 2u) << notes;
  // The order of the notes is not relied on; whichever note carries the first id is the one
  // checked.
  const json& kept = notes[1]["id"] == first.body["id"] ? notes[1] : notes[0];
  // The signed note keeps the plan it was signed with, not "Boshqa reja" or "Qayta" from the later
  // saves.
  EXPECT_EQ(kept["soap_plan"], "Dam olish");
  EXPECT_EQ(kept["diagnosis_code"], "J06");
  EXPECT_EQ(kept["diagnosis_text"], "O‘RVI");
  EXPECT_EQ(kept["is_final"], true);
  EXPECT_EQ(kept["author"]["id"], doctor_);

  // The store refuses to change or remove a signed note, whoever asks.
  auto c = open_store(clinic_->data_dir(), tulpor::db::Connection::Mode::ReadWrite);
  // Both statements run straight on the store in read-write mode. A DbError from each shows the
  // refusal happens in the store itself, not only in the routes.
  for (const std::string sql : {"UPDATE consultation_notes SET soap_plan = 'x' WHERE id = ?1",
                                "DELETE FROM consultation_notes WHERE id = ?1"}) {
    auto s = c.prepare(sql);
    s.bind(1, first.body["id"].get<std::string>());
    EXPECT_THROW(s.step(), tulpor::db::DbError) << sql;
  }
  // The whole notes array must equal the snapshot taken before the direct writes.
  EXPECT_EQ(clinical(patient)["notes"], notes);
}

// Eight concurrent saves for one new patient must converge on a single draft row.
TEST_F(DoctorWorkspaceTest, AutosavesInFlightTogetherMakeOneDraft) {
  const std::string patient = make_patient(*clinic_, "Jahongir Raximov");
  constexpr int kSaves = 8;
  // Sized up front so each thread writes only its own slot. The results are read only after every
  // join.
  std::vector<Reply> replies(kSaves);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i)
    threads.emplace_back([&, i] {
      replies[i] =
          save({{"patient_id", patient}, {"soap_subjective", "Yo‘tal " + std::to_string(i)}});
    });
  for (auto& t : threads)
    t.join();
  // Every reply must succeed and carry the same id as the first.
  for (const auto& r : replies) {
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.body["id"], replies[0].body["id"]);
  }
  // The store must hold exactly one row. Equal reply ids alone would not rule out an extra row.
  EXPECT_EQ(count_rows("SELECT count(*) FROM consultation_notes WHERE patient_id = ?1", patient),
            1);
  // Another doctor's draft of the same patient is theirs: a second row, hidden from the first.
  const auto theirs = as_other_doctor(verb::post, "/api/v1/doctor/consultation",
                                      {{"patient_id", patient}, {"soap_plan", "Boshqa"}});
  // The other doctor's save creates a separate draft with a different id.
  ASSERT_EQ(theirs.status, 200u) << theirs.body;
  EXPECT_NE(theirs.body["id"], replies[0].body["id"]);
  // The first doctor's clinical view still lists only their own note, so the other doctor's row
  // stays hidden.
  const json notes = clinical(patient)["notes"];
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["id"], replies[0].body["id"]);
}

// Checks that a doctor's workspace and queue moves are limited to that doctor, and that every
// patient route is limited to the clinic.
TEST_F(DoctorWorkspaceTest, TheWorkspaceIsTheSignedInDoctorsAndTheClinics) {
  // A doctor may not open another doctor's queue, statistics or income.
  for (const std::string path : {"/api/v1/doctor/dashboard", "/api/v1/doctor/analytics"}) {
    const auto mine = as("doctor", verb::get, path);
    ASSERT_EQ(mine.status, 200u) << mine.body;
    EXPECT_EQ(mine.body["doctor_id"], doctor_);
    // Naming another doctor in doctor_id is refused with 403 and a fixed message.
    const auto other = as("doctor", verb::get, path + "?doctor_id=" + other_doctor_);
    EXPECT_EQ(other.status, 403u) << other.body;
    EXPECT_EQ(other.body["error"]["message"],
              "Boshqa shifokorning ish joyini ochish uchun ruxsat yo‘q");
    // Naming oneself is fine; an administrator may pick any active doctor of the clinic.
    EXPECT_EQ(as("doctor", verb::get, path + "?doctor_id=" + doctor_).status, 200u);
    // An administrator may pick another doctor, and the reply reports that doctor's id.
    const auto picked = as("clinic_admin", verb::get, path + "?doctor_id=" + other_doctor_);
    ASSERT_EQ(picked.status, 200u) << picked.body;
    EXPECT_EQ(picked.body["doctor_id"], other_doctor_);
    // Naming a user who is not a doctor, here the cashier, is refused with 422.
    EXPECT_EQ(
        as("clinic_admin", verb::get, path + "?doctor_id=" + clinic_->user_id("cashier")).status,
        422u);
    // Rights: a cashier has no workspace.
    EXPECT_EQ(as("cashier", verb::get, path).status, 403u);
  }

  // The queue's moves too: a doctor calls, accepts and completes only their own line's patients
  // (a desk, or an administrator, any line's); naming no line calls from their own.
  const std::string waiting_for_other = make_patient(*clinic_, "Ravshan Umarov");
  // A waiting entry on the other doctor's line; the moves below target it.
  const auto queued = as("receptionist", verb::post, "/api/v1/queues",
                         {{"patient_id", waiting_for_other}, {"doctor_id", other_doctor_}});
  ASSERT_EQ(queued.status, 201u) << queued.body;
  const std::string entry = queued.body["id"];
  // Naming another doctor's line in call-next is refused with 403.
  const auto refused =
      as("doctor", verb::post, "/api/v1/queues/call-next", {{"doctor_id", other_doctor_}});
  EXPECT_EQ(refused.status, 403u) << refused.body;
  EXPECT_EQ(refused.body["error"]["message"], "Boshqa shifokorning bemorini chaqira olmaysiz");
  // Drains this doctor's own line by calling with no doctor_id until 409 (nothing left). Every
  // call must return an entry of this doctor, so the other doctor's waiting entry is never taken.
  // The guard caps the loop at 100 calls.
  for (int guard = 0; guard < 100; ++guard) {
    const auto own = as("doctor", verb::post, "/api/v1/queues/call-next", json::object());
    if (own.status == 409u)
      break;
    ASSERT_EQ(own.status, 200u) << own.body;
    EXPECT_EQ(own.body["doctor_id"], doctor_) << own.body;
  }
  // The steps run in order, because each move needs the state the one before it left. The doctor
  // is refused at each step, while the receptionist calls, the other doctor accepts and the
  // administrator completes.
  EXPECT_EQ(as("doctor", verb::patch, "/api/v1/queues/" + entry + "/call").status, 403u);
  ASSERT_EQ(as("receptionist", verb::patch, "/api/v1/queues/" + entry + "/call").status, 200u);
  EXPECT_EQ(as("doctor", verb::patch, "/api/v1/queues/" + entry + "/accept").status, 403u);
  EXPECT_EQ(as_other_doctor(verb::patch, "/api/v1/queues/" + entry + "/accept").status, 200u);
  EXPECT_EQ(as("doctor", verb::patch, "/api/v1/queues/" + entry + "/complete").status, 403u);
  EXPECT_EQ(as("clinic_admin", verb::patch, "/api/v1/queues/" + entry + "/complete").status, 200u);

  // Another clinic's patient is never found, in either direction.
  const std::string ours = make_patient(*clinic_, "Shahzoda Karimova");
  // A patient created in the second clinic with its owner's token.
  const auto theirs =
      call(port(), verb::post, "/api/v1/patients", {{"full_name", "Beta Bemor"}}, beta_);
  ASSERT_EQ(theirs.status, 201u) << theirs.body;
  const std::string beta_patient = theirs.body["id"];
  // For each workspace part, both directions answer 404. The other clinic's patient is reported as
  // absent, not forbidden.
  for (const std::string part : {"clinical", "history", "files", "financial"}) {
    EXPECT_EQ(
        call(port(), verb::get, "/api/v1/doctor/patients/" + ours + "/" + part, nullptr, beta_)
            .status,
        404u)
        << part;
    EXPECT_EQ(
        as("doctor", verb::get, "/api/v1/doctor/patients/" + beta_patient + "/" + part).status,
        404u)
        << part;
  }
  // Writes aimed at the other clinic's patient are refused with 404 too. The row count confirms
  // that no note reached the store.
  EXPECT_EQ(save({{"patient_id", beta_patient}, {"soap_plan", "x"}}).status, 404u);
  EXPECT_EQ(as("doctor", verb::post, "/api/v1/doctor/vitals",
               {{"patient_id", beta_patient}, {"pulse_bpm", 80}})
                .status,
            404u);
  EXPECT_EQ(
      count_rows("SELECT count(*) FROM consultation_notes WHERE patient_id = ?1", beta_patient), 0);
}

// Follows one walk-in from checkout through the doctor's queue moves, then checks the money
// figures against sums recomputed from the ledger rows.
TEST_F(DoctorWorkspaceTest, TheDayIsWorkedThroughTheQueueRoutesAndIncomeComesFromTheLedger) {
  // A shift is opened for a new duty operator, with that operator's pin, before any money moves at
  // the desk.
  const std::string duty = make_operator(*clinic_, "Dilnoza Ergasheva", "2468");
  const auto shift = as("cashier", verb::post, "/api/v1/shifts/open",
                        {{"operator_id", duty}, {"pin", "2468"}, {"opening_cash_uzs", 0}});
  ASSERT_EQ(shift.status, 201u) << shift.body;
  const auto service =
      as("clinic_admin", verb::post, "/api/v1/catalog/services",
         {{"name_i18n", {{"uz-Latn", "Terapevt ko‘rigi"}}}, {"price_uzs", kPrice}});
  ASSERT_EQ(service.status, 201u) << service.body;
  // A walk-in for this doctor, owed in full, then partly paid at the desk.
  const auto queued = as("receptionist", verb::post, "/api/v1/reception/checkout",
                         {{"patient", {{"first_name", "Bobur"}, {"last_name", "Toshpo‘latov"}}},
                          {"doctor_id", doctor_},
                          {"items",
                           {{{"service_id", service.body["id"]},
                             {"quantity", 1},
                             {"unit_price_uzs", kPrice},
                             {"discount_uzs", 0}}}},
                          {"payment_method", "debt"},
                          {"paid_amount_uzs", 0},
                          {"debt_uzs", kPrice},
                          {"add_to_queue", true}});
  // The checkout adds the patient to the queue (add_to_queue) and owes the whole price as debt.
  // Its reply gives the patient id that every later lookup uses.
  ASSERT_EQ(queued.status, 201u) << queued.body;
  const std::string patient = queued.body["patient_id"];
  // A 50000 cash payment against the debt, leaving 120000 - 50000 = 70000 owed.
  ASSERT_EQ(as("receptionist", verb::post, "/api/v1/cashier/debt-payment",
               {{"patient_id", patient}, {"amount_uzs", 50000}, {"payment_method", "cash"}})
                .status,
            201u);

  // Uses EXPECT rather than ASSERT so it can return the dashboard body. The role defaults to the
  // doctor.
  const auto board = [](const std::string& role = "doctor") {
    const auto r = as(role, verb::get, "/api/v1/doctor/dashboard");
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  };
  // Finds this patient's row in one of the dashboard queue lists, or returns null when absent.
  // Rows whose patient is not an object are skipped.
  const auto row_of = [&](const json& dash, const std::string& list) -> json {
    for (const auto& row : dash["queue"][list])
      if (row["patient"].is_object() && row["patient"]["id"] == patient)
        return row;
    return nullptr;
  };
  json dash = board();
  ASSERT_TRUE(row_of(dash, "waiting").is_object()) << dash;
  // Snapshot of the day's served count, for the +1 check after completing.
  const std::int64_t served_before = dash["queue"]["served_today"];
  // The other doctor's dashboard does not hold this doctor's patient.
  const auto theirs = as_other_doctor(verb::get, "/api/v1/doctor/dashboard");
  ASSERT_EQ(theirs.status, 200u);
  EXPECT_TRUE(row_of(theirs.body, "waiting").is_null());

  // The doctor's moves are the queue's own routes, so the desks' board and its live changes
  // follow them.
  std::string entry;
  // Earlier waiting patients on this doctor's line are called before ours. The loop keeps calling
  // until ours comes up, and every call must succeed because ours is still waiting. The guard caps
  // it at 100 calls.
  for (int guard = 0; guard < 100 && entry.empty(); ++guard) {
    const auto called =
        as("doctor", verb::post, "/api/v1/queues/call-next", {{"doctor_id", doctor_}});
    ASSERT_EQ(called.status, 200u) << called.body;
    if (called.body["patient_id"] == patient)
      entry = called.body["id"];
  }
  ASSERT_FALSE(entry.empty());
  // After each move the doctor's dashboard shows the entry in the matching list: called, then
  // serving, then gone, with served_today one higher.
  EXPECT_EQ(row_of(board(), "called")["id"], entry);
  ASSERT_EQ(as("doctor", verb::patch, "/api/v1/queues/" + entry + "/accept").status, 200u);
  EXPECT_EQ(row_of(board(), "serving")["id"], entry);
  ASSERT_EQ(as("doctor", verb::patch, "/api/v1/queues/" + entry + "/complete").status, 200u);
  dash = board();
  EXPECT_EQ(dash["queue"]["served_today"], served_before + 1);
  EXPECT_TRUE(row_of(dash, "serving").is_null());

  // Money, recomputed here from the ledger's rows.
  const auto ledger = balances(clinic_->data_dir());
  // The patient's debt account, read from the ledger balances, must be 70000.
  const std::int64_t debt = ledger.at("patient_debt:" + patient);
  EXPECT_EQ(debt, kPrice - 50000);
  const auto money = as("doctor", verb::get, "/api/v1/doctor/patients/" + patient + "/financial");
  ASSERT_EQ(money.status, 200u) << money.body;
  // The financial view must match the ledger: 70000 outstanding, 50000 paid, and a ledger balance
  // of -70000, the same amount with the opposite sign.
  EXPECT_EQ(money.body["outstanding_debt_uzs"], debt);
  EXPECT_EQ(money.body["total_paid_uzs"], 50000);
  EXPECT_EQ(money.body["ledger_balance_uzs"], -debt);

  // Sums this doctor's revenue from the raw ledger with the sign flipped. A revenue entry of
  // -120000 for this sale adds 120000. Only postings that refer to a transaction whose doctor_id
  // is this doctor count. There is no date filter, so the equality with today's income relies on
  // all of this doctor's revenue in the copy being from today.
  std::int64_t revenue = 0;
  {
    auto c = open_store(clinic_->data_dir());
    auto s = c.prepare(
        "SELECT e.amount_uzs, p.ref_type, p.ref_id FROM ledger_entries e "
        "JOIN ledger_postings p ON p.id = e.posting_id WHERE e.account = 'revenue'");
    while (s.step()) {
      if (s.column_text(1) != "transaction")
        continue;
      // A posting whose transaction row is missing, or belongs to another doctor, adds nothing.
      auto t = c.prepare("SELECT doctor_id FROM transactions WHERE id = ?1");
      t.bind(1, s.column_text(2));
      if (t.step() && t.column_text(0) == doctor_)
        revenue -= s.column_int(0);
    }
  }
  // The total must at least include this test's sale.
  EXPECT_GE(revenue, kPrice);
  EXPECT_EQ(dash["today_income_uzs"], revenue);
  const auto stats = as("doctor", verb::get, "/api/v1/doctor/analytics");
  ASSERT_EQ(stats.status, 200u);
  EXPECT_EQ(stats.body["income_uzs"], revenue);
  // Analytics covers 30 days. Index 29 is checked against today's served count, so the last entry
  // is today.
  EXPECT_EQ(stats.body["daily_patients"].size(), 30u);
  EXPECT_GE(stats.body["completed_appointments"], 1);
  EXPECT_EQ(stats.body["daily_patients"][29]["count"], dash["queue"]["served_today"]);
}

// Covers critical-value reporting, newest-first listing, per-field bounds and the store refusing
// edits.
TEST_F(DoctorWorkspaceTest, VitalSignsAreAddedNeverEditedAndBounded) {
  const std::string patient = make_patient(*clinic_, "Zarina Qodirova");
  // Temperature 38.6 and systolic 181 are the two expected critical values; pulse 72 and
  // saturation 97 are not. A null height is accepted.
  const auto first = as("doctor", verb::post, "/api/v1/doctor/vitals",
                        {{"patient_id", patient},
                         {"temperature_c", 38.6},
                         {"pulse_bpm", 72},
                         {"systolic_mmhg", 181},
                         {"oxygen_saturation", 97},
                         {"weight_kg", 70.5},
                         {"height_cm", nullptr}});
  ASSERT_EQ(first.status, 200u) << first.body;
  // The critical list gives each flagged value's kind, display label and value, in the order
  // shown.
  EXPECT_EQ(first.body["critical"],
            (json{{{"kind", "temperature_c"}, {"label", "Temperatura"}, {"value", 38.6}},
                  {{"kind", "systolic_mmhg"}, {"label", "Sistolik bosim"}, {"value", 181}}}));
  const auto second = as("doctor", verb::post, "/api/v1/doctor/vitals",
                         {{"patient_id", patient}, {"pulse_bpm", 64}, {"notes", "Tinch"}});
  ASSERT_EQ(second.status, 200u) << second.body;
  // A pulse of 64 alone flags nothing, so critical is an empty array, not null.
  EXPECT_EQ(second.body["critical"], json::array());

  const json vitals = clinical(patient)["vitals"];
  ASSERT_EQ(vitals.size(), 2u);
  // Newest first: index 0 is the second record. Fields a record did not send come back as null.
  EXPECT_EQ(vitals[0]["id"], second.body["id"]);
  EXPECT_EQ(vitals[0]["temperature_c"], nullptr);
  EXPECT_EQ(vitals[1]["temperature_c"], 38.6);
  EXPECT_EQ(vitals[1]["weight_kg"], 70.5);
  EXPECT_EQ(vitals[1]["height_cm"], nullptr);
  EXPECT_EQ(vitals[1]["recorded_by"]["id"], doctor_);

  // One refused body and the field expected among its fieldErrors.
  struct Case {
    json body;
    std::string field;
  };
  // Cases: out-of-range temperature and saturation, a pulse sent as a string, a negative height,
  // no measurement at all (reported on temperature_c), a missing patient_id, and an unknown
  // appointment id.
  const std::vector<Case> cases = {
      {{{"patient_id", patient}, {"temperature_c", 60}}, "temperature_c"},
      {{{"patient_id", patient}, {"oxygen_saturation", 101}}, "oxygen_saturation"},
      {{{"patient_id", patient}, {"pulse_bpm", "72"}}, "pulse_bpm"},
      {{{"patient_id", patient}, {"height_cm", -1}}, "height_cm"},
      {{{"patient_id", patient}}, "temperature_c"},
      {{{"pulse_bpm", 72}}, "patient_id"},
      {{{"patient_id", patient}, {"pulse_bpm", 72}, {"appointment_id", "no-such"}},
       "appointment_id"},
  };
  for (const auto& k : cases) {
    const auto r = as("doctor", verb::post, "/api/v1/doctor/vitals", k.body);
    EXPECT_EQ(r.status, 422u) << k.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(k.field)) << r.body;
  }
  // None of the refused bodies added a row.
  EXPECT_EQ(clinical(patient)["vitals"].size(), 2u);
  auto c = open_store(clinic_->data_dir(), tulpor::db::Connection::Mode::ReadWrite);
  auto s = c.prepare("UPDATE vital_signs SET pulse_bpm = 1 WHERE id = ?1");
  s.bind(1, first.body["id"].get<std::string>());
  // A direct UPDATE on a stored vital-signs row throws in the store.
  EXPECT_THROW(s.step(), tulpor::db::DbError);
}

// Checks that each history save merges into the stored history rather than replacing it.
TEST_F(DoctorWorkspaceTest, HistoryChangesOnlyTheFieldsSent) {
  const std::string patient = make_patient(*clinic_, "Otabek Nazarov");
  const std::string path = "/api/v1/doctor/patients/" + patient + "/history";
  // A patient with no saved history still gets a body: empty lists and a null updated_at.
  const auto empty = as("doctor", verb::get, path);
  ASSERT_EQ(empty.status, 200u);
  EXPECT_EQ(empty.body["allergies"], json::array());
  EXPECT_EQ(empty.body["updated_at"], nullptr);
  // Allergies are trimmed, blanks dropped and duplicates removed: ["Penitsillin", " Yong‘oq ", "",
  // "Penitsillin"] is stored as ["Penitsillin", "Yong‘oq"].
  ASSERT_EQ(as("doctor", verb::post, path,
               {{"allergies", {"Penitsillin", " Yong‘oq ", "", "Penitsillin"}},
                {"surgeries", {{{"name", "Appendektomiya"}, {"year", 2015}}}},
                {"blood_type", "A(II) Rh+"}})
                .status,
            200u);
  // Sends only chronic_conditions; the fields from the first save must survive.
  const auto later = as("doctor", verb::post, path, {{"chronic_conditions", {"Gipertoniya"}}});
  ASSERT_EQ(later.status, 200u) << later.body;
  const auto got = as("doctor", verb::get, path).body;
  EXPECT_EQ(got["allergies"], (json{"Penitsillin", "Yong‘oq"}));
  EXPECT_EQ(got["chronic_conditions"], (json{"Gipertoniya"}));
  // A surgery saved without notes comes back with notes set to null.
  EXPECT_EQ(got["surgeries"],
            (json{{{"name", "Appendektomiya"}, {"notes", nullptr}, {"year", 2015}}}));
  EXPECT_EQ(got["blood_type"], "A(II) Rh+");
  // The POST reply is the full merged history, equal to a later GET.
  EXPECT_EQ(got, later.body);
  // Each bad body is refused with 422, and the final GET shows the history unchanged.
  for (const json& bad : {json{{"allergies", "Penitsillin"}}, json{{"allergies", {1, 2}}},
                          json{{"surgeries", {{{"year", 2015}}}}},
                          json{{"surgeries", {{{"name", "X"}, {"year", 1800}}}}},
                          json{{"current_medications", {"Aspirin"}}}}) {
    const auto r = as("doctor", verb::post, path, bad);
    EXPECT_EQ(r.status, 422u) << bad;
  }
  EXPECT_EQ(as("doctor", verb::get, path).body, got);
}

TEST_F(DoctorWorkspaceTest, FileRecordsNameTheClinicsStoredObjectsInThePatientsFolder) {
  const std::string patient = make_patient(*clinic_, "Laylo Hamidova");
  // The only folder whose objects may be recorded for this patient: the clinic id, then
  // patient-files, then the patient id.
  const std::string folder = clinic_id_ + "/patient-files/" + patient + "/";
  // An object the file store holds (as its upload writes it).
  execute(clinic_->data_dir(),
          "INSERT INTO storage_objects (id, clinic_id, bucket, name, sha256, size, mime_type, "
          "created_at, updated_at) VALUES ('obj-1', '" +
              clinic_id_ + "', 'clinic-media', '" + folder + "1700000000000.pdf', '" +
              std::string(64, 'a') +
              "', 2048, 'application/pdf', '2026-12-16T10:00:00.000Z', "
              "'2026-12-16T10:00:00.000Z')");
  // size_bytes is deliberately 1 while the stored object says 2048, so the list can show which
  // value wins.
  const json body = {{"patient_id", patient},
                     {"kind", "lab"},
                     {"title", "qon-tahlil.pdf"},
                     {"storage_path", folder + "1700000000000.pdf"},
                     {"size_bytes", 1}};
  struct Case {
    json change;
    std::string field;
  };
  // Cases: an object that does not exist, a path climbing out with "..", another patient's folder,
  // an outside URL, an unknown kind and an empty title.
  const std::vector<Case> cases = {
      {{{"storage_path", folder + "missing.pdf"}}, "storage_path"},
      {{{"storage_path", folder + "../x.pdf"}}, "storage_path"},
      {{{"storage_path", clinic_id_ + "/patient-files/other/1.pdf"}}, "storage_path"},
      {{{"storage_path", "https://example.test/public.pdf"}}, "storage_path"},
      {{{"kind", "video"}}, "kind"},
      {{{"title", ""}}, "title"},
  };
  // Each case is merged over the valid body, so only one field differs per request.
  for (const auto& k : cases) {
    json b = body;
    b.update(k.change);
    const auto r = as("doctor", verb::post, "/api/v1/doctor/files", b);
    EXPECT_EQ(r.status, 422u) << b;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(k.field)) << r.body;
  }
  // The valid body is accepted once. Recording the same object a second time is refused with 422.
  const auto added = as("doctor", verb::post, "/api/v1/doctor/files", body);
  ASSERT_EQ(added.status, 200u) << added.body;
  EXPECT_EQ(as("doctor", verb::post, "/api/v1/doctor/files", body).status, 422u);
  const auto list = as("doctor", verb::get, "/api/v1/doctor/patients/" + patient + "/files");
  ASSERT_EQ(list.body.size(), 1u);
  // Size and type are the stored object's, not what the client said.
  EXPECT_EQ(list.body[0]["size_bytes"], 2048);
  // Type and bucket also come from the stored object, and no url field is returned.
  EXPECT_EQ(list.body[0]["mime_type"], "application/pdf");
  EXPECT_EQ(list.body[0]["bucket"], "clinic-media");
  EXPECT_FALSE(list.body[0].contains("url"));
  // Another clinic cannot record our object; another doctor cannot remove our record.
  EXPECT_EQ(call(port(), verb::post, "/api/v1/doctor/files", body, beta_).status, 422u);
  const std::string removal =
      "/api/v1/doctor/files/" + added.body["id"].get<std::string>() + "/delete";
  // Removal goes through POST .../delete. Another doctor gets 403, the author 200, and a repeat
  // 404 because the record is gone.
  EXPECT_EQ(as_other_doctor(verb::post, removal, json::object()).status, 403u);
  ASSERT_EQ(as("doctor", verb::post, removal, json::object()).status, 200u);
  EXPECT_EQ(as("doctor", verb::post, removal, json::object()).status, 404u);
}

// Checks sharing, usage counting and author-only changes for consultation templates.
TEST_F(DoctorWorkspaceTest, TemplatesAreSharedCountedAndChangedByTheirAuthor) {
  // The lowercase code is stored as "J06", as the list check further down shows.
  const auto made = as("doctor", verb::post, "/api/v1/doctor/templates",
                       {{"name", "Viral infeksiya"},
                        {"diagnosis_code", "j06"},
                        {"diagnosis_text", "O‘RVI"},
                        {"soap_plan", "Ko‘p suyuqlik"}});
  ASSERT_EQ(made.status, 200u) << made.body;
  const std::string id = made.body["id"];
  // A second template ensures the list has at least two entries, so the ordering check means
  // something.
  ASSERT_EQ(
      as("doctor", verb::post, "/api/v1/doctor/templates", {{"name", "Boshqa shablon"}}).status,
      200u);
  // A one-letter name and the code "X" are each refused with 422.
  for (const json& bad : {json{{"name", "V"}}, json{{"name", "Yaxshi"}, {"diagnosis_code", "X"}}})
    EXPECT_EQ(as("doctor", verb::post, "/api/v1/doctor/templates", bad).status, 422u) << bad;
  // Two uses by the other doctor give a usage_count of 2, which puts this template first in the
  // list.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(as_other_doctor(verb::post, "/api/v1/doctor/templates/" + id + "/use", json::object())
                  .status,
              200u);
  const auto list = as_other_doctor(verb::get, "/api/v1/doctor/templates");
  ASSERT_GE(list.body.size(), 2u);
  EXPECT_EQ(list.body[0]["id"], id) << "the most used first";
  EXPECT_EQ(list.body[0]["usage_count"], 2);
  EXPECT_EQ(list.body[0]["diagnosis_code"], "J06");
  // A doctor who is not the author can use the template but cannot edit or delete it (403).
  EXPECT_EQ(
      as_other_doctor(verb::post, "/api/v1/doctor/templates/" + id, {{"name", "Meniki"}}).status,
      403u);
  EXPECT_EQ(
      as_other_doctor(verb::post, "/api/v1/doctor/templates/" + id + "/delete", json::object())
          .status,
      403u);
  ASSERT_EQ(as("doctor", verb::post, "/api/v1/doctor/templates/" + id,
               {{"name", "Viral infeksiya (kattalar)"}, {"diagnosis_code", "J06"}})
                .status,
            200u);
  // An administrator may delete a template. After that, using it answers 404.
  ASSERT_EQ(
      as("clinic_admin", verb::post, "/api/v1/doctor/templates/" + id + "/delete", json::object())
          .status,
      200u);
  EXPECT_EQ(
      as("doctor", verb::post, "/api/v1/doctor/templates/" + id + "/use", json::object()).status,
      404u);
  // The other clinic's owner sees no templates, so sharing stays within the clinic.
  EXPECT_TRUE(call(port(), verb::get, "/api/v1/doctor/templates", nullptr, beta_).body.empty());
}

TEST_F(DoctorWorkspaceTest, Icd10SearchOverTheCompiledClassification) {
  // Uses EXPECT rather than ASSERT so it can return the result array. A failed status names the
  // query.
  const auto search = [](const std::string& query) {
    const auto r = as("doctor", verb::get, "/api/v1/icd10/search?" + query);
    EXPECT_EQ(r.status, 200u) << query << r.body;
    return r.body;
  };
  // An exact code query puts that code first.
  const json exact = search("q=J06&limit=15");
  ASSERT_FALSE(exact.empty());
  EXPECT_EQ(exact[0]["code"], "J06");
  EXPECT_EQ(exact[0]["category"], "X");
  EXPECT_FALSE(exact[0]["name_ru"].get<std::string>().empty());
  // A Russian word, percent-encoded as the client sends it ("пневмония"), and an English one.
  const json ru = search("q=%D0%BF%D0%BD%D0%B5%D0%B2%D0%BC%D0%BE%D0%BD%D0%B8%D1%8F");
  ASSERT_FALSE(ru.empty());
  // The first hit for the Russian query has a code starting with J.
  EXPECT_EQ(ru[0]["code"].get<std::string>().substr(0, 1), "J");
  EXPECT_FALSE(search("q=Pneumonia").empty());
  // limit caps the count: 3 gives exactly 3 results.
  EXPECT_EQ(search("q=a&limit=3").size(), 3u);
  // A larger limit is read as the most there is; one below 1 is refused.
  EXPECT_EQ(search("q=a&limit=500"), search("q=a&limit=50"));
  EXPECT_EQ(as("doctor", verb::get, "/api/v1/icd10/search?q=a&limit=0").status, 422u);
  EXPECT_EQ(search("q="), json::array());
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/icd10/search?q=J06").status, 403u);
}

}  // namespace
}  // namespace tulpor::testing::clinic
