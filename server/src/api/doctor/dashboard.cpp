// The doctor's dashboard (today's queue, income and open work) and the 30-day statistics.
//
// Income is read from the ledger: the revenue booked for payments whose transaction names the
// doctor, net of their cancellations and refunds (which book revenue back), over the clinic's
// calendar days.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "api/clinic/clinic_day.h"
#include "api/doctor/access.h"
#include "api/doctor/handlers.h"
#include "api/middleware.h"
#include "db/database.h"

namespace tulpor::api::doctor {

namespace {

using nlohmann::json;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The analytics period covers the clinic's today and the 29 days before it.
constexpr int kPeriodDays = 30;
constexpr std::int64_t kRecentPatients = 10;
constexpr std::int64_t kTopDiagnoses = 5;
constexpr std::int64_t kQueueRows = 500;

// Reads the columns first, first + 1 and first + 2 as id, full name and phone. A NULL id, from a
// LEFT JOIN with no matching patient, gives null.
json patient_of(const tulpor::db::Statement& s, int first) {
  if (s.column_is_null(first))
    return nullptr;
  return {{"id", s.column_text(first)},
          {"full_name", s.column_text(first + 1)},
          {"phone", s.column_is_null(first + 2) ? json(nullptr) : json(s.column_text(first + 2))}};
}

// Revenue of the doctor's payments booked in [from, to): what the ledger's revenue account got
// (credits are negative there).
std::int64_t income_between(tulpor::db::Connection& c, const std::string& clinic,
                            const std::string& doctor, const std::string& from,
                            const std::string& to) {
  // The revenue account is credited with negative amounts, so the sum is negated. A 150000 payment
  // books -150000 and reports 150000, and its refund booking of +150000 brings the total back to
  // 0. COALESCE gives 0 when no entry matches.
  auto s = c.prepare(
      "SELECT CAST(COALESCE(-SUM(e.amount_uzs), 0) AS BIGINT) FROM ledger_entries e "
      "JOIN ledger_postings p ON p.id = e.posting_id "
      "JOIN transactions t ON t.clinic_id = p.clinic_id AND t.id = p.ref_id "
      "WHERE e.clinic_id = ?1 AND e.account = 'revenue' "
      "AND p.ref_type IN ('transaction', 'refund_of_transaction') AND t.doctor_id = ?2 "
      "AND p.created_at >= ?3 AND p.created_at < ?4");
  // The range is half-open, so a posting exactly at `to` belongs to the next period.
  s.bind(1, clinic).bind(2, doctor).bind(3, from).bind(4, to);
  s.step();
  return s.column_int(0);
}

// Moves a YYYY-MM-DD day by whole days through sys_days, so month and year ends roll over:
// "2024-03-01" shifted by -1 gives "2024-02-29". The input must parse, because the result of
// parse_ymd is dereferenced.
std::string shift_day(const std::string& ymd, int days) {
  const auto date = parse_ymd(ymd);
  const std::chrono::year_month_day moved{std::chrono::sys_days(*date) + std::chrono::days(days)};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(moved.year()),
                static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
  return buffer;
}

}  // namespace

Response dashboard(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    // Resolved first, so a refused doctor_id throws before any dashboard query runs.
    const std::string doctor = target_doctor(c, ctx);
    const std::string zone = clinic_time_zone(c, clinic);
    // The clinic's calendar day. Queue rows are matched on it directly, while ledger postings need
    // the UTC bounds computed below.
    const std::string today = clinic_today(c, clinic);
    json queue = {{"waiting", json::array()},
                  {"called", json::array()},
                  {"serving", json::array()},
                  {"served_today", 0}};
    auto rows = c.prepare(
        "SELECT q.id, q.ticket_no, q.status, q.joined_at, p.id, p.full_name, p.phone "
        "FROM queues q LEFT JOIN patients p ON p.id = q.patient_id AND p.clinic_id = q.clinic_id "
        "WHERE q.clinic_id = ?1 AND q.queue_date = ?2 AND q.doctor_id = ?3 "
        "AND q.status IN ('waiting', 'called', 'serving') "
        "ORDER BY q.priority DESC, q.queue_seq LIMIT ?4");
    rows.bind(1, clinic).bind(2, today).bind(3, doctor).bind(4, kQueueRows);
    // The status filter limits status to the three keys made above, so each row lands in one of
    // the preset arrays, in priority order and then queue order.
    while (rows.step()) {
      const std::string status = rows.column_text(2);
      queue[status].push_back(
          {{"id", rows.column_text(0)},
           {"ticket_no", rows.column_is_null(1) ? json(nullptr) : json(rows.column_text(1))},
           {"status", status},
           {"joined_at", rows.column_text(3)},
           {"patient", patient_of(rows, 4)}});
    }
    auto served = c.prepare(
        "SELECT count(*) FROM queues WHERE clinic_id = ?1 AND queue_date = ?2 AND doctor_id = ?3 "
        "AND status = 'served'");
    served.bind(1, clinic).bind(2, today).bind(3, doctor);
    served.step();
    queue["served_today"] = served.column_int(0);

    // Counts the doctor's open drafts across all patients. The count is read when the reply is
    // built below, so the statement must live until then.
    auto drafts = c.prepare(
        "SELECT count(*) FROM consultation_notes WHERE clinic_id = ?1 AND doctor_id = ?2 "
        "AND is_final = 0");
    drafts.bind(1, clinic).bind(2, doctor);
    drafts.step();

    json recent = json::array();
    // The latest non-canceled appointments of any date, newest first, not only today's.
    auto r = c.prepare(
        "SELECT a.id, a.scheduled_at, p.id, p.full_name, p.phone FROM appointments a "
        "LEFT JOIN patients p ON p.id = a.patient_id AND p.clinic_id = a.clinic_id "
        "WHERE a.clinic_id = ?1 AND a.doctor_id = ?2 AND a.status <> 'canceled' "
        "ORDER BY a.scheduled_at DESC, a.id DESC LIMIT ?3");
    r.bind(1, clinic).bind(2, doctor).bind(3, kRecentPatients);
    while (r.step())
      recent.push_back({{"id", r.column_text(0)},
                        {"scheduled_at", r.column_text(1)},
                        {"patient", patient_of(r, 2)}});

    // The clinic's today as a UTC range, for the ledger's time-stamped postings.
    const auto [from, to] = utc_bounds_of_day(zone, today);
    return json{{"doctor_id", doctor},
                {"queue", std::move(queue)},
                {"today_income_uzs", income_between(c, clinic, doctor, from, to)},
                // Laboratory orders have no table yet: nothing is pending.
                {"pending_lab", 0},
                {"pending_reports", drafts.column_int(0)},
                {"recent_patients", std::move(recent)}};
  }));
}

Response analytics(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    const std::string doctor = target_doctor(c, ctx);
    const std::string zone = clinic_time_zone(c, clinic);
    const std::string last = clinic_today(c, clinic);
    // Goes 29 days back, so first..last holds 30 days: a last of 2024-03-30 gives a first of
    // 2024-03-01.
    const std::string first = shift_day(last, -(kPeriodDays - 1));
    // from is the UTC start of the first day and to is the UTC end of the last day, for the
    // time-stamped queries.
    const std::string from = utc_bounds_of_day(zone, first).first;
    const std::string to = utc_bounds_of_day(zone, last).second;

    // A visit is a queue entry of the doctor (not left), or an appointment that never joined the
    // queue; it is completed when served (completed).
    struct Visit {
      std::string patient;
      std::string day;
      bool done = false;
    };
    std::vector<Visit> visits;
    // Queue rows already carry the clinic day, so they are filtered on queue_date with both ends
    // included. A missing patient becomes ''.
    auto q = c.prepare(
        "SELECT COALESCE(patient_id, ''), queue_date, status FROM queues WHERE clinic_id = ?1 "
        "AND doctor_id = ?2 AND queue_date >= ?3 AND queue_date <= ?4 AND status <> 'left'");
    q.bind(1, clinic).bind(2, doctor).bind(3, first).bind(4, last);
    while (q.step())
      visits.push_back({q.column_text(0), q.column_text(1), q.column_text(2) == "served"});
    // Appointments are filtered by their UTC moment. Those linked from a queue row are left out,
    // so a visit is not counted twice.
    auto a = c.prepare(
        "SELECT a.patient_id, a.scheduled_at, a.status FROM appointments a WHERE "
        "a.clinic_id = ?1 AND a.doctor_id = ?2 AND a.scheduled_at >= ?3 AND a.scheduled_at < ?4 "
        "AND a.status NOT IN ('canceled', 'no_show') AND NOT EXISTS (SELECT 1 FROM queues q "
        "WHERE q.clinic_id = a.clinic_id AND q.appointment_id = a.id)");
    a.bind(1, clinic).bind(2, doctor).bind(3, from).bind(4, to);
    while (a.step()) {
      const auto moment = a.column_text(1);
      // Starts from the UTC date prefix. The scan below replaces it with the clinic day whose UTC
      // bounds hold the moment; for example, a late-evening UTC time belongs to the next day in a
      // zone ahead of UTC.
      std::string day = moment.substr(0, 10);
      // The clinic's calendar day of the moment.
      for (int k = 0; k < kPeriodDays; ++k) {
        const std::string d = shift_day(first, k);
        const auto [start, end] = utc_bounds_of_day(zone, d);
        if (moment >= start && moment < end) {
          day = d;
          break;
        }
      }
      visits.push_back({a.column_text(0), day, a.column_text(2) == "completed"});
    }

    // Only completed visits feed per_day and per_patient. unique_patients and repeat_patients
    // therefore count patients with a completed visit, while total_appointments counts every
    // visit.
    std::map<std::string, std::int64_t> per_day;
    std::map<std::string, int> per_patient;
    std::int64_t completed = 0;
    for (const auto& v : visits) {
      if (!v.done)
        continue;
      ++completed;
      ++per_day[v.day];
      // A queue row without a patient counts as completed, but not as a patient.
      if (!v.patient.empty())
        ++per_patient[v.patient];
    }
    json daily = json::array();
    // Adds one entry per day of the period, oldest first, with 0 for days that had no completed
    // visit.
    for (int k = 0; k < kPeriodDays; ++k) {
      const std::string d = shift_day(first, k);
      const auto it = per_day.find(d);
      daily.push_back({{"day", d}, {"count", it == per_day.end() ? 0 : it->second}});
    }
    // A repeat patient has two or more completed visits in the period.
    const auto repeat = std::count_if(per_patient.begin(), per_patient.end(),
                                      [](const auto& p) { return p.second >= 2; });

    json top = json::array();
    // MAX(diagnosis_text) picks one text per code when notes disagree. Equal counts are ordered by
    // code.
    auto t = c.prepare(
        "SELECT diagnosis_code, MAX(diagnosis_text), count(*) AS n FROM consultation_notes "
        "WHERE clinic_id = ?1 AND doctor_id = ?2 AND is_final = 1 AND diagnosis_code IS NOT NULL "
        "AND signed_at >= ?3 AND signed_at < ?4 GROUP BY diagnosis_code "
        "ORDER BY n DESC, diagnosis_code LIMIT ?5");
    t.bind(1, clinic).bind(2, doctor).bind(3, from).bind(4, to).bind(5, kTopDiagnoses);
    while (t.step())
      top.push_back({{"code", t.column_text(0)},
                     {"text", t.column_is_null(1) ? json(nullptr) : json(t.column_text(1))},
                     {"count", t.column_int(2)}});

    // avg_per_day is completed visits per day, rounded to one decimal: 47 completed gives 470 / 30
    // = 15.67, rounded to 16, then divided by 10 to give 1.6.
    return json{{"doctor_id", doctor},
                {"period_days", kPeriodDays},
                {"total_appointments", static_cast<std::int64_t>(visits.size())},
                {"completed_appointments", completed},
                {"unique_patients", static_cast<std::int64_t>(per_patient.size())},
                {"repeat_patients", static_cast<std::int64_t>(repeat)},
                {"income_uzs", income_between(c, clinic, doctor, from, to)},
                {"avg_per_day", std::round(static_cast<double>(completed) * 10 / kPeriodDays) / 10},
                {"daily_patients", std::move(daily)},
                {"top_diagnoses", std::move(top)}};
  }));
}

}  // namespace tulpor::api::doctor
