/*
 * Builds a patient's whole history as one JSON answer inside a single database read. The patient
 * row is fetched first and decides 404, then every key of kListKeys is set to an empty array, then
 * each source in timeline_lists() replaces its key with rows and records its total in a count map.
 * The summary is built last, from that map and one more sum over payments, so keys without a
 * source report 0. Every query is bound to the caller's clinic and the path's patient id, so
 * another clinic's patient is never read.
 */
#include "api/patients/timeline.h"

#include <functional>

#include "api/middleware.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::patients {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Caps each list's rows, not its count: a patient with 350 appointments gets 200 rows but a visits
// total of 350.
constexpr std::int64_t kListLimit = 200;

// A NULL column becomes JSON null; otherwise the flag picks a number over text, and text is the
// default.
json cell(tulpor::db::Statement& s, int col, bool integer = false) {
  if (s.column_is_null(col))
    return nullptr;
  return integer ? json(s.column_int(col)) : json(s.column_text(col));
}

// One list of the timeline: its key, its rows (newest first, at most kListLimit) and how many
// rows it has in all. A later module (stays, lab orders, prescriptions) adds its entry to
// timeline_lists(); a key without an entry answers an empty list and 0.
struct TimelineList {
  std::string_view key;
  std::function<json(tulpor::db::Connection&, const std::string&, const std::string&)> rows;
  std::function<std::int64_t(tulpor::db::Connection&, const std::string&, const std::string&)>
      count;
};

// Runs a one-row count query with clinic as ?1 and patient as ?2, reading a NULL result as 0.
std::int64_t count_of(tulpor::db::Connection& c, const char* sql, const std::string& clinic,
                      const std::string& patient) {
  auto s = c.prepare(sql);
  s.bind(1, clinic).bind(2, patient);
  s.step();
  return s.column_is_null(0) ? 0 : s.column_int(0);
}

// Built once on first use (a function-local static); the order of entries is the order in which
// their queries run.
const std::vector<TimelineList>& timeline_lists() {
  static const std::vector<TimelineList> lists = {
      {"appointments",
       [](tulpor::db::Connection& c, const std::string& clinic, const std::string& patient) {
         // The LEFT JOIN keeps appointments with no doctor or no matching user; the name falls
         // back to the e-mail, and is null when both are missing. Ties on scheduled_at are broken
         // by id so the order is stable.
         auto s = c.prepare(
             "SELECT a.id, a.scheduled_at, a.service_name_snapshot, a.status, a.doctor_id, "
             "COALESCE(u.full_name, u.email), a.created_at FROM appointments a LEFT JOIN users u "
             "ON u.id = a.doctor_id WHERE a.clinic_id = ?1 AND a.patient_id = ?2 "
             "ORDER BY a.scheduled_at DESC, a.id DESC LIMIT ?3");
         // ?3 carries kListLimit, the same cap for every list.
         s.bind(1, clinic).bind(2, patient).bind(3, kListLimit);
         json out = json::array();
         while (s.step())
           out.push_back({{"id", s.column_text(0)},
                          {"scheduled_at", s.column_text(1)},
                          {"service_name_snapshot", cell(s, 2)},
                          {"status", s.column_text(3)},
                          {"doctor_id", cell(s, 4)},
                          {"doctor_name", cell(s, 5)},
                          {"created_at", s.column_text(6)}});
         return out;
       },
       [](tulpor::db::Connection& c, const std::string& clinic, const std::string& patient) {
         return count_of(c,
                         "SELECT count(*) FROM appointments WHERE clinic_id = ?1 AND "
                         "patient_id = ?2",
                         clinic, patient);
       }},
      {"transactions",
       [](tulpor::db::Connection& c, const std::string& clinic, const std::string& patient) {
         // Deleted transactions are left out here and in the count below, so the list and its
         // total agree.
         auto s = c.prepare(
             "SELECT id, created_at, kind, total_uzs, paid_uzs, debt_uzs, status, payment_method "
             "FROM transactions WHERE clinic_id = ?1 AND patient_id = ?2 AND deleted_at IS NULL "
             "ORDER BY created_at DESC, id DESC LIMIT ?3");
         s.bind(1, clinic).bind(2, patient).bind(3, kListLimit);
         json out = json::array();
         // The stored total_uzs column is answered under the key amount_uzs.
         while (s.step())
           out.push_back({{"id", s.column_text(0)},
                          {"created_at", s.column_text(1)},
                          {"kind", s.column_text(2)},
                          {"amount_uzs", s.column_int(3)},
                          {"paid_uzs", s.column_int(4)},
                          {"debt_uzs", s.column_int(5)},
                          {"status", s.column_text(6)},
                          {"payment_method", s.column_text(7)}});
         return out;
       },
       [](tulpor::db::Connection& c, const std::string& clinic, const std::string& patient) {
         return count_of(c,
                         "SELECT count(*) FROM transactions WHERE clinic_id = ?1 AND "
                         "patient_id = ?2 AND deleted_at IS NULL",
                         clinic, patient);
       }},
      {"referrals",
       [](tulpor::db::Connection& c, const std::string& clinic, const std::string& patient) {
         // Unlike transactions, referrals have no deleted filter in either the list or the count.
         auto s = c.prepare(
             "SELECT id, created_at, status, referral_kind, doctor_id FROM referrals WHERE "
             "clinic_id = ?1 AND patient_id = ?2 ORDER BY created_at DESC, id DESC LIMIT ?3");
         s.bind(1, clinic).bind(2, patient).bind(3, kListLimit);
         json out = json::array();
         while (s.step())
           out.push_back({{"id", s.column_text(0)},
                          {"created_at", s.column_text(1)},
                          {"status", s.column_text(2)},
                          {"referral_kind", s.column_text(3)},
                          {"doctor_id", s.column_text(4)}});
         return out;
       },
       [](tulpor::db::Connection& c, const std::string& clinic, const std::string& patient) {
         return count_of(c,
                         "SELECT count(*) FROM referrals WHERE clinic_id = ?1 AND patient_id = ?2",
                         clinic, patient);
       }},
  };
  return lists;
}

// The keys of the answer, each a list; those without a source yet are empty.
constexpr std::string_view kListKeys[] = {"appointments",   "transactions",  "prescriptions",
                                          "referrals",      "lab_orders",    "inpatient_stays",
                                          "pharmacy_sales", "clinical_notes"};

// Answers GET /patients/:id/timeline: the patient, one array per key of kListKeys, and a summary
// of totals.
Response timeline(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string id = ctx.param("id");
  // All queries share the one connection c of this read, so they see one state of the data.
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    auto p = c.prepare(
        "SELECT id, full_name, phone, gender, dob, address FROM patients WHERE clinic_id = ?1 AND "
        "id = ?2");
    p.bind(1, clinic).bind(2, id);
    // No row for this clinic and id gives 404, even when the id belongs to another clinic's
    // patient.
    if (!p.step())
      throw ApiError::not_found();
    json out = {{"patient",
                 {{"id", p.column_text(0)},
                  {"full_name", cell(p, 1)},
                  {"phone", cell(p, 2)},
                  {"gender", cell(p, 3)},
                  {"dob", cell(p, 4)},
                  {"address", cell(p, 5)}}}};
    // std::less<> lets find() below take a string_view without building a std::string.
    std::map<std::string, std::int64_t, std::less<>> counts;
    // Pre-filling every key means keys without a source still appear as empty arrays in the
    // answer.
    for (const auto key : kListKeys)
      out[std::string(key)] = json::array();
    // A source overwrites its pre-filled key; a source whose key is not in kListKeys is still
    // added to the answer.
    for (const auto& list : timeline_lists()) {
      out[std::string(list.key)] = list.rows(c, clinic, id);
      counts[std::string(list.key)] = list.count(c, clinic, id);
    }
    // Missing keys read as 0: prescriptions, lab_orders and inpatient_stays have no source in
    // timeline_lists(), so their totals are 0.
    const auto counted = [&](std::string_view key) {
      const auto it = counts.find(key);
      return it == counts.end() ? std::int64_t{0} : it->second;
    };
    // Counts only what was paid (paid_uzs) on non-deleted, non-void payments; COALESCE turns "no
    // rows" into 0. This is narrower than the transactions list, which shows every kind and void
    // rows too.
    out["summary"] = {{"total_spent_uzs",
                       [&] {
                         auto s = c.prepare(
                             "SELECT COALESCE(sum(paid_uzs), 0) FROM transactions WHERE "
                             "clinic_id = ?1 AND patient_id = ?2 AND kind = 'payment' AND "
                             "deleted_at IS NULL AND is_void = 0");
                         s.bind(1, clinic).bind(2, id);
                         s.step();
                         return s.column_int(0);
                       }()},
                      {"visits", counted("appointments")},
                      {"prescriptions", counted("prescriptions")},
                      {"lab_orders", counted("lab_orders")},
                      {"stays", counted("inpatient_stays")}};
    return out;
  }));
}

}  // namespace

void register_bot_login_routes(tulpor::http::RouteGroup& signed_in, tulpor::db::Database& db);

// db is captured by reference, so the Database must outlive the route group.
void register_timeline_routes(tulpor::http::RouteGroup& signed_in, tulpor::db::Database& db) {
  signed_in.get("/patients/:id/timeline",
                needs("patients.view", [&db](RequestContext& ctx) { return timeline(db, ctx); }));
  // Bot-login routes are registered through this call, so a caller of register_timeline_routes
  // gets both sets of routes.
  register_bot_login_routes(signed_in, db);
}

}  // namespace tulpor::api::patients
