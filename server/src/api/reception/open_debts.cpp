// GET /reception/open-debts?patient_id=: what the patient still owes for today's sales (the
// queue's walk-in books its service as debt), so that the desk settles that debt instead of
// selling the service again.
//
// The owed amount comes from the ledger: the patient's debt balance. Payments against debt are
// booked to the patient, not to a sale, so the balance is laid over today's owed sales newest
// first: a sale is open for the part of the balance that is still left when it is reached (older
// debts are the ones paid first). A sale fully covered by payments is not listed.
#include <algorithm>

#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/reception/handlers.h"
#include "api/request_params.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::reception {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

namespace {
// A patient has a handful of sales a day; the cap only bounds a damaged store.
constexpr std::int64_t kMaxSales = 50;

json sale_lines(tulpor::db::Connection& c, const std::string& clinic, const std::string& id) {
  auto s = c.prepare(
      "SELECT service_id, service_name_snapshot, quantity, final_amount_uzs FROM "
      "transaction_items WHERE transaction_id = ?1 AND clinic_id = ?2 ORDER BY position");
  s.bind(1, id).bind(2, clinic);
  json out = json::array();
  while (s.step())
    out.push_back({{"service_id", s.column_is_null(0) ? json(nullptr) : json(s.column_text(0))},
                   {"name", s.column_text(1)},
                   {"quantity", s.column_int(2)},
                   {"amount_uzs", s.column_int(3)}});
  return out;
}

}  // namespace

Response open_debts(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string patient = query_text(ctx, "patient_id");
  if (patient.empty())
    throw ApiError::validation({{"patient_id", {"Bemor tanlanmagan"}}});
  if (patient.size() > 64)
    throw ApiError::validation({{"patient_id", {"Bemor topilmadi"}}});
  return db.read([&](tulpor::db::Connection& c) {
    {
      auto s = c.prepare("SELECT 1 FROM patients WHERE id = ?1 AND clinic_id = ?2");
      s.bind(1, patient).bind(2, clinic);
      if (!s.step())
        throw ApiError::validation({{"patient_id", {"Bemor topilmadi"}}});
    }
    const std::int64_t owed = std::max<std::int64_t>(
        0, tulpor::ledger::balance(c, clinic, tulpor::ledger::patient_debt(patient)));
    const auto [from, to] = utc_bounds_of_day(clinic_time_zone(c, clinic), clinic_today(c, clinic));
    auto s = c.prepare(
        "SELECT t.id, t.created_at, t.total_uzs, t.debt_uzs, t.ticket_no, u.full_name, "
        "(SELECT q.ticket_code FROM queues q WHERE q.appointment_id = t.appointment_id AND "
        "q.clinic_id = t.clinic_id LIMIT 1) "
        "FROM transactions t LEFT JOIN users u ON u.id = t.doctor_id "
        "WHERE t.clinic_id = ?1 AND t.patient_id = ?2 AND t.kind = 'payment' AND t.is_void = 0 "
        "AND t.debt_uzs > 0 AND t.created_at >= ?3 AND t.created_at < ?4 "
        "ORDER BY t.created_at DESC, t.id DESC LIMIT ?5");
    s.bind(1, clinic).bind(2, patient).bind(3, from).bind(4, to).bind(5, kMaxSales);
    std::int64_t left = owed;
    json sales = json::array();
    while (s.step() && left > 0) {
      const std::int64_t open = std::min(left, s.column_int(3));
      left -= open;
      const std::string id = s.column_text(0);
      sales.push_back(
          {{"transaction_id", id},
           {"created_at", s.column_text(1)},
           {"total_uzs", s.column_int(2)},
           {"debt_uzs", s.column_int(3)},
           {"open_uzs", open},
           {"ticket_no", s.column_is_null(4) ? json(nullptr) : json(s.column_text(4))},
           {"ticket_code", s.column_is_null(6) ? json(nullptr) : json(s.column_text(6))},
           {"doctor_name", s.column_is_null(5) ? json(nullptr) : json(s.column_text(5))},
           {"lines", sale_lines(c, clinic, id)}});
    }
    return Response::json({{"patient_id", patient}, {"debt_uzs", owed}, {"sales", sales}});
  });
}

}  // namespace tulpor::api::reception
