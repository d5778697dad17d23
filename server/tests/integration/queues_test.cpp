// The day's patient queue against the real binary: every move from every state (allowed ones
// stamp their moment, refused ones change nothing), the serving order on the board and for
// "call the next patient", a doctor's own line, several desks calling at the same moment, other
// days and malformed dates, the number still in line, refused enqueues and the rights of each
// role. Another clinic's entries: route_tables_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <latch>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

constexpr const char* kBase = "/api/v1/queues";
constexpr const char* kPastDay = "2026-01-15";

// The entries of `list` whose id is one of `ids`, as ids, in the list's order.
std::vector<std::string> only(const json& list, const std::vector<std::string>& ids) {
  // Keeps the list's own order and drops rows that other tests left behind, so assertions see only
  // the ids a test made.
  std::vector<std::string> out;
  for (const auto& row : list)
    if (std::find(ids.begin(), ids.end(), row["id"]) != ids.end())
      out.push_back(row["id"]);
  return out;
}

// Suite fixture: the patient, two doctors, the clinic id and a second clinic's token are shared by
// every test. Entries made by earlier tests stay in the store for later ones.
class QueuesTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    patient_ = make_patient(*clinic_, "Sardor Aliyev");
    const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
    ASSERT_EQ(doctors.status, 200u) << doctors.body;
    // Two distinct doctors are needed so that one doctor's line can be told apart from another's.
    ASSERT_GE(doctors.body.size(), 2u);
    doctor_a_ = doctors.body[0]["id"];
    doctor_b_ = doctors.body[1]["id"];
    // The clinic id is read from the patient record because seed_past_entry writes rows directly
    // and must fill clinic_id itself.
    clinic_id_ = as("receptionist", verb::get, "/api/v1/patients/" + patient_).body["clinic_id"];
    other_ = clinic_->found_clinic("owner@queue-beta.test", "queue-beta");
  }

  static Reply as_other(verb method, const std::string& target, const json& body = nullptr) {
    return call(port(), method, target, body, other_);
  }

  // A new waiting entry of the fixture patient (the body's fields added to patient_id).
  static json enqueue(const json& extra = json::object()) {
    json body = {{"patient_id", patient_}};
    // Keys in extra replace the defaults, so extra could even override patient_id.
    body.update(extra);
    const auto r = as("receptionist", verb::post, kBase, body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body;
  }
  static Reply act(const std::string& id, const std::string& action,
                   const std::string& role = "receptionist", const json& body = nullptr) {
    return as(role, verb::patch, std::string(kBase) + "/" + id + "/" + action, body);
  }
  static Reply call_next(const json& body = json::object(),
                         const std::string& role = "receptionist") {
    return as(role, verb::post, std::string(kBase) + "/call-next", body);
  }
  static json kanban(const std::string& date = {}) {
    const auto r = as("receptionist", verb::get,
                      std::string(kBase) + "/kanban" + (date.empty() ? "" : "?date=" + date));
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.body;
  }
  static std::int64_t in_line() {
    const auto r = as("receptionist", verb::get, std::string(kBase) + "/count");
    EXPECT_EQ(r.status, 200u) << r.body;
    // Falls back to -1 when the reply has no count, so a malformed reply never equals an expected
    // count.
    return r.body.value("count", std::int64_t{-1});
  }
  // The entry as today's list shows it; null when the list has no such entry.
  static json entry(const std::string& id) {
    const auto r = as("receptionist", verb::get, kBase);
    EXPECT_EQ(r.status, 200u) << r.body;
    for (const auto& row : r.body)
      if (row["id"] == id)
        return row;
    return nullptr;
  }
  // Calls every waiting patient of today (of `doctor` when given) so that a test starts with an
  // empty line.
  static void drain(const std::optional<std::string>& doctor = std::nullopt) {
    // Any 409 ends the loop as an empty line. The guard caps it at 1000 calls, and an ASSERT
    // failure inside returns from drain early.
    const json body = doctor ? json{{"doctor_id", *doctor}} : json::object();
    for (int guard = 0; guard < 1000; ++guard) {
      const auto r = call_next(body);
      if (r.status == 409u)
        return;
      ASSERT_EQ(r.status, 200u) << r.body;
    }
    FAIL() << "the line never emptied";
  }

  static tulpor::db::Connection store() { return open_store(clinic_->data_dir()); }
  static std::string updated_at(const std::string& id) {
    auto c = store();
    auto s = c.prepare("SELECT updated_at FROM queues WHERE id = ?1");
    s.bind(1, id);
    // Returns an empty string when the entry has no row.
    return s.step() ? s.column_text(0) : std::string();
  }
  // Rows of the queue and numbers issued: what a refused enqueue must leave as it was.
  static std::pair<std::int64_t, std::int64_t> stored() {
    // Compares row count and the sum of all issued numbers. A refused enqueue that consumed a
    // ticket number would raise the sum even without adding a row.
    auto c = store();
    auto s = c.prepare(
        "SELECT (SELECT count(*) FROM queues), "
        "(SELECT coalesce(sum(last_seq), 0) FROM queue_day_counters)");
    s.step();
    return {s.column_int(0), s.column_int(1)};
  }
  // An entry of another day written straight into the store.
  static void seed_past_entry(const std::string& id, const std::string& status, std::int64_t seq,
                              const std::string& day = kPastDay) {
    // Builds the INSERT by plain concatenation. A seq of 7 gives ticket_no "P7", ticket_code
    // "N-P7" and queue_seq 7, with fixed joined and updated moments.
    execute(clinic_->data_dir(),
            "INSERT INTO queues (id, clinic_id, queue_date, patient_id, doctor_id, ticket_no, "
            "ticket_code, queue_seq, status, joined_at, updated_at) VALUES ('" +
                id + "', '" + clinic_id_ + "', '" + day + "', '" + patient_ + "', '" + doctor_a_ +
                "', 'P" + std::to_string(seq) + "', 'N-P" + std::to_string(seq) + "', " +
                std::to_string(seq) + ", '" + status +
                "', '2026-01-15T05:00:00.000Z', '2026-01-15T05:00:00.000Z')");
  }

  static inline std::string patient_, doctor_a_, doctor_b_, clinic_id_, other_;
};

TEST_F(QueuesTest, EveryMoveFromEveryState) {
  // How an entry is brought into each state, and what each action does from there.
  const std::map<std::string, std::vector<std::string>> path = {
      {"waiting", {}},
      {"called", {"call"}},
      {"serving", {"call", "accept"}},
      {"served", {"call", "accept", "complete"}},
      {"left", {"skip"}}};
  struct Allowed {
    std::string to, stamp;
  };
  // Only these five (state, action) pairs are allowed. With 5 states and 4 actions, the other 15
  // combinations must be refused.
  const std::map<std::pair<std::string, std::string>, Allowed> allowed = {
      {{"waiting", "call"}, {"called", "called_at"}},
      {{"called", "accept"}, {"serving", "accepted_at"}},
      {{"serving", "complete"}, {"served", "completed_at"}},
      {{"waiting", "skip"}, {"left", "left_at"}},
      {{"called", "skip"}, {"left", "left_at"}}};
  const std::map<std::string, std::string> label = {{"waiting", "Kutmoqda"},
                                                    {"called", "Chaqirildi"},
                                                    {"serving", "Qabulda"},
                                                    {"served", "Yakunlangan"},
                                                    {"left", "Ketdi"}};
  const std::vector<std::string> stamps = {"called_at", "accepted_at", "completed_at", "left_at"};

  // Each combination gets a fresh entry with doctor A, driven into its state by the path's
  // actions. One case therefore cannot disturb another.
  for (const auto& [from, steps] : path)
    for (const std::string action : {"call", "accept", "complete", "skip"}) {
      SCOPED_TRACE(from + " --" + action + "-->");
      const std::string id = enqueue({{"doctor_id", doctor_a_}})["id"];
      for (const auto& step : steps)
        ASSERT_EQ(act(id, step).status, 200u);
      const json before = entry(id);
      ASSERT_EQ(before["status"], from);
      const std::string before_updated = updated_at(id);
      const json reason =
          action == "skip" ? json{{"reason", "  Bemor ketib qoldi  "}} : json(nullptr);
      const auto r = act(id, action, "receptionist", reason);

      const auto rule = allowed.find({from, action});
      if (rule == allowed.end()) {
        EXPECT_EQ(r.status, 409u) << r.body;
        EXPECT_EQ(r.body["error"]["code"], "INVALID_STATE");
        // The refusal message must name the current state by its label inside curly quotes.
        EXPECT_NE(r.body["error"]["message"].get<std::string>().find("“" + label.at(from) + "”"),
                  std::string::npos)
            << r.body;
        // A refused move must leave both the visible entry and the stored updated_at untouched.
        EXPECT_EQ(entry(id), before);
        EXPECT_EQ(updated_at(id), before_updated);
        continue;
      }
      ASSERT_EQ(r.status, 200u) << r.body;
      EXPECT_EQ(r.body["id"], id);
      EXPECT_EQ(r.body["status"], rule->second.to);
      const json& stamp = r.body[rule->second.stamp];
      ASSERT_TRUE(stamp.is_string()) << r.body;
      // The length 24 is 4+1+2+1+2 for the date, 1 for T, 2+1+2+1+2 for the time, 1+3 for
      // milliseconds and 1 for Z.
      EXPECT_EQ(stamp.get<std::string>().size(), 24u) << stamp;  // 2026-01-15T05:00:00.000Z
      EXPECT_EQ(stamp.get<std::string>().back(), 'Z');
      // The stored updated_at takes exactly the new stamp's value.
      EXPECT_EQ(updated_at(id), stamp);
      // The other moments stay as they were.
      for (const auto& other : stamps) {
        if (other != rule->second.stamp) {
          EXPECT_EQ(r.body[other], before[other]) << other;
        }
      }
      EXPECT_EQ(r.body["skip_reason"],
                action == "skip" ? json("Bemor ketib qoldi") : json(nullptr));
      EXPECT_EQ(entry(id), r.body);
    }

  // The refusal reads as a sentence naming the state.
  const std::string served = enqueue()["id"];
  // Call then accept puts the entry in serving, from which call is refused.
  for (const std::string step : {"call", "accept"})
    ASSERT_EQ(act(served, step).status, 200u);
  const auto again = act(served, "call");
  EXPECT_EQ(again.body["error"]["message"], "Bemorni chaqirib bo‘lmaydi: navbat holati “Qabulda”");
  EXPECT_EQ(again.body["error"]["details"]["status"], "serving");

  // A skip without a body has no reason; an overlong reason is refused and changes nothing.
  const std::string quiet = enqueue()["id"];
  // A reason of 501 characters is refused with a field error, and the entry stays waiting.
  const auto too_long = act(quiet, "skip", "receptionist", {{"reason", std::string(501, 'x')}});
  EXPECT_EQ(too_long.status, 422u) << too_long.body;
  EXPECT_TRUE(too_long.body["error"]["details"]["fieldErrors"].contains("reason"));
  EXPECT_EQ(entry(quiet)["status"], "waiting");
  const auto skipped = act(quiet, "skip");
  ASSERT_EQ(skipped.status, 200u) << skipped.body;
  EXPECT_TRUE(skipped.body["skip_reason"].is_null());

  // An id matching no entry gives 404, not the 409 used for a wrong state.
  const auto unknown = act("00000000-0000-4000-8000-000000000000", "call");
  EXPECT_EQ(unknown.status, 404u) << unknown.body;
  EXPECT_EQ(unknown.body["error"]["code"], "NOT_FOUND");
}

TEST_F(QueuesTest, BoardAndCallNextServeByPriorityThenSequence) {
  // Empties today's line first, so call-next below meets only this test's four entries and then
  // reports an empty line.
  drain();
  // Joined in this order with these priorities; served as p3, p1, then the two p0 by arrival.
  const std::string first = enqueue({{"doctor_id", doctor_b_}})["id"];
  const std::string urgent = enqueue({{"doctor_id", doctor_a_}, {"priority", 3}})["id"];
  const std::string third = enqueue()["id"];
  const std::string soon = enqueue({{"doctor_id", doctor_b_}, {"priority", 1}})["id"];
  const std::vector<std::string> ours = {first, urgent, third, soon};
  // Order: urgent (priority 3), then soon (priority 1), then first and third, both priority 0, by
  // arrival.
  const std::vector<std::string> order = {urgent, soon, first, third};

  const json board = kanban();
  EXPECT_EQ(only(board["by_status"]["waiting"], ours), order);
  const auto listed = as("receptionist", verb::get, std::string(kBase) + "?status=waiting");
  ASSERT_EQ(listed.status, 200u) << listed.body;
  EXPECT_EQ(only(listed.body, ours), order);

  // By doctor: every entry of the day once, groups by the doctor's name, the unassigned last,
  // each group in serving order.
  const auto& groups = board["by_doctor"];
  std::size_t total = 0, grouped = 0;
  // Counts every entry across all status columns so the by_doctor groups can be checked to hold
  // the same number.
  for (const auto& [status, rows] : board["by_status"].items())
    total += rows.size();
  std::string previous;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    grouped += g["rows"].size();
    ASSERT_FALSE(g["rows"].empty());
    for (std::size_t k = 0; k < g["rows"].size(); ++k) {
      EXPECT_EQ(g["rows"][k]["doctor_id"], g["doctor_id"]);
      if (k > 0) {
        const auto& a = g["rows"][k - 1];
        const auto& b = g["rows"][k];
        // Within a group, higher priority comes first; on equal priority, the lower queue_seq
        // comes first.
        EXPECT_TRUE(a["priority"] > b["priority"] ||
                    (a["priority"] == b["priority"] && a["queue_seq"] < b["queue_seq"]));
      }
    }
    if (g["doctor_id"].is_null()) {
      EXPECT_EQ(i, groups.size() - 1) << "the unassigned group comes last";
      continue;
    }
    EXPECT_EQ(g["doctor"]["id"], g["doctor_id"]);
    std::string name = g["doctor"]["full_name"];
    // tolower is given an unsigned char to avoid undefined behaviour on negative char values. Only
    // ASCII letters change; other bytes compare as they are.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // previous starts empty, so the first doctor's name always passes.
    EXPECT_LE(previous, name);
    previous = name;
  }
  EXPECT_EQ(grouped, total);
  EXPECT_TRUE(groups.back()["doctor_id"].is_null());

  // Call-next without a doctor takes whoever is first in the same order.
  for (const auto& expected : order) {
    const auto r = call_next();
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.body["id"], expected);
    EXPECT_EQ(r.body["status"], "called");
    EXPECT_TRUE(r.body["called_at"].is_string());
  }
  // Drain ran first, so after the four calls nothing is left waiting.
  const auto empty = call_next();
  EXPECT_EQ(empty.status, 409u) << empty.body;
  EXPECT_EQ(empty.body["error"]["code"], "QUEUE_EMPTY");
  EXPECT_EQ(empty.body["error"]["message"], "Navbatda bemor yo‘q");
  // The called column keeps the same serving order.
  EXPECT_EQ(only(kanban()["by_status"]["called"], ours), order);
}

TEST_F(QueuesTest, CallNextForADoctorTakesOnlyThatDoctorsPatients) {
  drain();
  // The unassigned and doctor B's patients are more urgent, yet doctor A only gets A's.
  const std::string loose = enqueue({{"priority", 5}})["id"];
  const std::string of_b = enqueue({{"doctor_id", doctor_b_}, {"priority", 5}})["id"];
  const std::string a_later = enqueue({{"doctor_id", doctor_a_}})["id"];
  const std::string a_first = enqueue({{"doctor_id", doctor_a_}, {"priority", 1}})["id"];
  const json for_a = {{"doctor_id", doctor_a_}};
  // a_first comes before a_later despite joining later, because its priority is higher.
  for (const auto& expected : {a_first, a_later}) {
    const auto r = call_next(for_a);
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.body["id"], expected);
    EXPECT_EQ(r.body["doctor"]["id"], doctor_a_);
  }
  const auto none = call_next(for_a);
  EXPECT_EQ(none.status, 409u) << none.body;
  EXPECT_EQ(none.body["error"]["code"], "QUEUE_EMPTY");
  EXPECT_EQ(entry(loose)["status"], "waiting");
  EXPECT_EQ(entry(of_b)["status"], "waiting");

  // Someone who is not a doctor of the clinic has no line of their own.
  for (const json& who : {json(clinic_->user_id("receptionist")),
                          json("00000000-0000-4000-8000-000000000000"), json(42)}) {
    // The receptionist's id, an id the test expects to match no one, and a non-string value must
    // each fail with a doctor_id field error.
    const auto r = call_next({{"doctor_id", who}});
    EXPECT_EQ(r.status, 422u) << r.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains("doctor_id")) << r.body;
  }
  EXPECT_EQ(entry(loose)["status"], "waiting");
  // Any doctor's line: equal priority, the earlier ticket first.
  EXPECT_EQ(call_next().body["id"], loose);
  // loose was just called, so doctor B's line now yields of_b.
  EXPECT_EQ(call_next({{"doctor_id", doctor_b_}}).body["id"], of_b);
}

TEST_F(QueuesTest, DesksCallingAtTheSameMomentGetDifferentPatients) {
  drain();
  constexpr int kWaiting = 6;
  // Ten desks against six waiting entries, so exactly four calls must find the line empty.
  constexpr int kDesks = 10;
  std::set<std::string> waiting;
  for (int n = 0; n < kWaiting; ++n)
    waiting.insert(
        enqueue({{"doctor_id", n % 2 ? doctor_a_ : doctor_b_}})["id"].get<std::string>());

  // Every thread waits here until all ten have arrived, so the requests start together.
  std::latch start(kDesks);
  std::mutex lock;
  std::vector<Reply> answers;
  std::vector<std::thread> desks;
  for (int n = 0; n < kDesks; ++n)
    desks.emplace_back([&] {
      start.arrive_and_wait();
      // Each desk on its own connection.
      auto r = call(port(), verb::post, std::string(kBase) + "/call-next", json::object(),
                    token("receptionist"));
      // answers is shared by all threads, so each push is made under the mutex.
      std::lock_guard g(lock);
      answers.push_back(std::move(r));
    });
  for (auto& d : desks)
    d.join();

  std::set<std::string> called;
  int empty = 0;
  for (const auto& a : answers) {
    if (a.status == 200u) {
      EXPECT_EQ(a.body["status"], "called");
      // insert returns false as its second value when the id was already called, meaning two desks
      // got the same patient.
      EXPECT_TRUE(called.insert(a.body["id"].get<std::string>()).second)
          << "called twice: " << a.body["id"];
    } else {
      EXPECT_EQ(a.status, 409u) << a.body;
      EXPECT_EQ(a.body["error"]["code"], "QUEUE_EMPTY");
      ++empty;
    }
  }
  // Drain emptied the line first, so the called set must be exactly the six waiting ids.
  EXPECT_EQ(called, waiting);
  EXPECT_EQ(empty, kDesks - kWaiting);
  const json board = kanban();
  const std::vector<std::string> ids(waiting.begin(), waiting.end());
  EXPECT_TRUE(only(board["by_status"]["waiting"], ids).empty());
  EXPECT_EQ(only(board["by_status"]["called"], ids).size(), waiting.size());
}

TEST_F(QueuesTest, BoardOfAnotherDayAndMalformedDates) {
  // Both seeded rows are assigned to doctor A on kPastDay, with sequence numbers 1 and 2.
  seed_past_entry("past-served", "served", 1);
  seed_past_entry("past-waiting", "waiting", 2);
  const std::string today_entry = enqueue()["id"];

  const json past = kanban(kPastDay);
  EXPECT_EQ(past["date"], kPastDay);
  EXPECT_EQ(past["by_status"]["served"].size(), 1u);
  EXPECT_EQ(past["by_status"]["served"][0]["id"], "past-served");
  EXPECT_EQ(past["by_status"]["waiting"].size(), 1u);
  for (const char* status : {"called", "serving", "left"})
    EXPECT_TRUE(past["by_status"][status].empty()) << status;
  // Both seeded rows share doctor A, so the past board has a single group holding both.
  ASSERT_EQ(past["by_doctor"].size(), 1u);
  EXPECT_EQ(past["by_doctor"][0]["doctor_id"], doctor_a_);
  EXPECT_EQ(past["by_doctor"][0]["rows"].size(), 2u);

  // Today's board (the default) has today's entry and nothing of the other day.
  const json today = kanban();
  EXPECT_NE(today["date"], kPastDay);
  EXPECT_EQ(entry(today_entry)["queue_date"], today["date"]);
  EXPECT_EQ(only(today["by_status"]["waiting"], {today_entry, "past-waiting"}),
            std::vector<std::string>{today_entry});
  // Asking explicitly for today's date must give the same board as the default.
  EXPECT_EQ(kanban(today["date"].get<std::string>()), today);

  // The list takes the same date and filters by state and doctor.
  const auto listed =
      as("receptionist", verb::get,
         std::string(kBase) + "?date=" + kPastDay + "&status=served&doctor_id=" + doctor_a_);
  ASSERT_EQ(listed.status, 200u) << listed.body;
  ASSERT_EQ(listed.body.size(), 1u);
  EXPECT_EQ(listed.body[0]["id"], "past-served");
  EXPECT_TRUE(as("receptionist", verb::get,
                 std::string(kBase) + "?date=" + kPastDay + "&doctor_id=" + doctor_b_)
                  .body.empty());

  // An impossible day, another field order, unpadded fields, a word and trailing characters. Each
  // is tried on both the board and the list route.
  for (const std::string bad : {"2026-02-30", "15.01.2026", "2026-1-5", "yesterday", "2026-01-15x"})
    for (const std::string route : {"/kanban?date=", "?date="}) {
      SCOPED_TRACE(route + bad);
      const auto r = as("receptionist", verb::get, kBase + route + bad);
      EXPECT_EQ(r.status, 422u) << r.body;
      EXPECT_EQ(r.body["error"]["message"],
                "Sana YYYY-MM-DD ko‘rinishidagi haqiqiy kun bo‘lishi kerak");
      EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains("date"));
    }
  // An unknown or upper-case status and a zero or non-numeric limit are each refused.
  for (const std::string query : {"?status=done", "?status=WAITING", "?limit=0", "?limit=many"}) {
    const auto r = as("receptionist", verb::get, kBase + query);
    EXPECT_EQ(r.status, 422u) << query << r.body;
  }
}

TEST_F(QueuesTest, CountIsTodaysPatientsStillInLine) {
  // Earlier tests leave entries in today's line, so counts are checked relative to this start.
  const std::int64_t start = in_line();
  // Another day's patient still marked waiting is not in today's line.
  seed_past_entry("past-still-waiting", "waiting", 1, "2026-01-16");
  // An entry of another day stays out of today's count even while marked waiting.
  EXPECT_EQ(in_line(), start);
  std::vector<std::string> ids;
  for (int n = 0; n < 3; ++n)
    ids.push_back(enqueue()["id"]);
  EXPECT_EQ(in_line(), start + 3);
  ASSERT_EQ(act(ids[0], "call").status, 200u);
  ASSERT_EQ(act(ids[0], "accept").status, 200u);
  EXPECT_EQ(in_line(), start + 3);  // called and serving still count
  ASSERT_EQ(act(ids[0], "complete").status, 200u);
  // Completing takes the entry out of the count, and so does skipping the next one.
  EXPECT_EQ(in_line(), start + 2);
  ASSERT_EQ(act(ids[1], "skip").status, 200u);
  EXPECT_EQ(in_line(), start + 1);
}

TEST_F(QueuesTest, EnqueueIssuesATicketAndRefusesWhatIsNotTheClinics) {
  // Another clinic's patient and service.
  const auto their_patient =
      as_other(verb::post, "/api/v1/patients", {{"full_name", "Begona Bemor"}});
  ASSERT_EQ(their_patient.status, 201u) << their_patient.body;
  const auto their_service =
      as_other(verb::post, "/api/v1/catalog/services",
               {{"name_i18n", {{"uz-Latn", "Begona xizmat"}}}, {"price_uzs", 1000}});
  ASSERT_EQ(their_service.status, 201u) << their_service.body;
  const auto service = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                          {{"name_i18n", {{"uz-Latn", "Navbat xizmati"}}}, {"price_uzs", 30000}});
  ASSERT_EQ(service.status, 201u) << service.body;
  const auto visit = as("receptionist", verb::post, "/api/v1/appointments",
                        {{"patient_id", patient_}, {"scheduled_at", "2026-03-02T09:00:00+05:00"}});
  ASSERT_EQ(visit.status, 201u) << visit.body;
  const auto referral = as("doctor", verb::post, "/api/v1/referrals",
                           {{"patient_id", patient_}, {"referral_kind", "service"}});
  ASSERT_EQ(referral.status, 201u) << referral.body;
  // A second patient whose visit is used for the "another patient's visit" case.
  const std::string someone_else = make_patient(*clinic_, "Boshqa Bemor");
  const auto other_visit =
      as("receptionist", verb::post, "/api/v1/appointments",
         {{"patient_id", someone_else}, {"scheduled_at", "2026-03-02T10:00:00+05:00"}});
  ASSERT_EQ(other_visit.status, 201u) << other_visit.body;
  const std::string nobody = "00000000-0000-4000-8000-000000000000";

  struct Case {
    std::string name;
    json body;
    std::string field;
  };
  // Each case merges one field onto a valid base body, so only that field is wrong and its field
  // error must be reported.
  const std::vector<Case> cases = {
      {"no patient", {{"patient_id", nullptr}}, "patient_id"},
      {"unknown patient", {{"patient_id", nobody}}, "patient_id"},
      {"another clinic's patient", {{"patient_id", their_patient.body["id"]}}, "patient_id"},
      {"unknown doctor", {{"doctor_id", nobody}}, "doctor_id"},
      {"a receptionist as the doctor",
       {{"doctor_id", clinic_->user_id("receptionist")}},
       "doctor_id"},
      {"unknown service", {{"service_id", nobody}}, "service_id"},
      {"another clinic's service", {{"service_id", their_service.body["id"]}}, "service_id"},
      {"unknown visit", {{"appointment_id", nobody}}, "appointment_id"},
      {"another patient's visit", {{"appointment_id", other_visit.body["id"]}}, "appointment_id"},
      {"unknown referral", {{"referral_id", nobody}}, "referral_id"},
      {"priority above 10", {{"priority", 11}}, "priority"},
      {"negative priority", {{"priority", -1}}, "priority"},
      {"fractional priority", {{"priority", 1.5}}, "priority"},
      {"unknown source", {{"source", "walk-in"}}, "source"},
      {"colour by name", {{"ticket_color", "red"}}, "ticket_color"},
      {"colour of five digits", {{"ticket_color", "#12345"}}, "ticket_color"},
      {"colour with letters beyond f", {{"ticket_color", "#ggg"}}, "ticket_color"},
      {"style smuggled in the colour",
       {{"ticket_color", "#fff;background:url(x)"}},
       "ticket_color"},
      {"notes too long", {{"notes", std::string(1001, 'n')}}, "notes"},
  };
  // Snapshot of rows and issued numbers. Every refused case must leave it exactly as it was.
  const auto before = stored();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json body = {{"patient_id", patient_}};
    body.update(c.body);
    const auto r = as("receptionist", verb::post, kBase, body);
    EXPECT_EQ(r.status, 422u) << r.body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(c.field)) << r.body;
    EXPECT_FALSE(r.body["error"]["message"].get<std::string>().empty());
    EXPECT_EQ(stored(), before);
  }

  const json made = enqueue({{"doctor_id", doctor_a_},
                             {"service_id", service.body["id"]},
                             {"priority", 2},
                             {"appointment_id", visit.body["id"]},
                             {"referral_id", referral.body["id"]},
                             {"source", "referral"},
                             {"ticket_color", " #E91E63 "},
                             {"notes", "Ikkinchi qavat"}});
  EXPECT_EQ(stored().first, before.first + 1);
  EXPECT_EQ(made["status"], "waiting");
  EXPECT_EQ(made["priority"], 2);
  EXPECT_EQ(made["doctor_id"], doctor_a_);
  EXPECT_EQ(made["doctor"]["id"], doctor_a_);
  EXPECT_FALSE(made["doctor"]["full_name"].get<std::string>().empty());
  EXPECT_EQ(
      made["patient"],
      (json{{"id", patient_},
            {"full_name",
             as("receptionist", verb::get, "/api/v1/patients/" + patient_).body["full_name"]}}));
  EXPECT_EQ(made["service_id"], service.body["id"]);
  EXPECT_EQ(made["appointment_id"], visit.body["id"]);
  EXPECT_EQ(made["referral_id"], referral.body["id"]);
  EXPECT_EQ(made["source"], "referral");
  // Surrounding spaces in the colour are trimmed, and the letter case is kept.
  EXPECT_EQ(made["ticket_color"], "#E91E63");
  EXPECT_EQ(made["notes"], "Ikkinchi qavat");
  EXPECT_EQ(made["ticket_code"], "N-" + made["ticket_no"].get<std::string>());
  // ticket_code is "N-" followed by ticket_no, and ticket_no is 3 characters long.
  EXPECT_EQ(made["ticket_no"].get<std::string>().size(), 3u);
  EXPECT_TRUE(made["queue_seq"].is_number_integer());
  EXPECT_TRUE(made["joined_at"].is_string());
  for (const char* unset : {"called_at", "accepted_at", "completed_at", "left_at", "skip_reason"})
    EXPECT_TRUE(made[unset].is_null()) << unset;
  EXPECT_EQ(entry(made["id"].get<std::string>()), made);
  // The short colour form and the defaults.
  const json plain = enqueue({{"ticket_color", "#0af"}});
  EXPECT_EQ(plain["ticket_color"], "#0af");
  EXPECT_EQ(plain["source"], "reception");
  EXPECT_EQ(plain["priority"], 0);
  EXPECT_TRUE(plain["doctor"].is_null());
  // Consecutive enqueues get consecutive queue_seq values.
  EXPECT_EQ(plain["queue_seq"], made["queue_seq"].get<std::int64_t>() + 1);
}

TEST_F(QueuesTest, RightsFollowTheRoles) {
  const std::string id = enqueue()["id"];
  // The nurse may call and accept but not skip.
  const auto skip = act(id, "skip", "nurse");
  EXPECT_EQ(skip.status, 403u) << skip.body;
  EXPECT_EQ(entry(id)["status"], "waiting");
  EXPECT_EQ(act(id, "call", "nurse").status, 200u);
  // The nurse's call moved the entry to called, from which a doctor may skip it.
  EXPECT_EQ(act(id, "skip", "doctor").status, 200u);

  // Staff may look at the board but not move anyone; the cashier has no queue rights at all.
  EXPECT_EQ(as("staff", verb::get, std::string(kBase) + "/kanban").status, 200u);
  EXPECT_EQ(as("staff", verb::post, kBase, {{"patient_id", patient_}}).status, 403u);
  EXPECT_EQ(call_next(json::object(), "staff").status, 403u);
  for (const std::string route : {"/kanban", "/count", ""})
    EXPECT_EQ(as("cashier", verb::get, kBase + route).status, 403u) << route;
  // No token gives 401, unlike the 403 given to a signed-in role without the right.
  EXPECT_EQ(call(port(), verb::get, std::string(kBase) + "/kanban", nullptr, "").status, 401u);
}

}  // namespace
}  // namespace tulpor::testing::clinic
