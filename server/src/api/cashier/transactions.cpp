// The cashier's list of money rows and one transaction's detail. A row is a ledger posting of a
// money kind (a checkout is named by its transaction); its amounts are the posting's entries:
// paid = what reached the drawer, a provider or left the safe, debt = what it put on the
// patient's debt, and a row is void when a `void` posting reverses it.
#include "api/cashier/cash_desk.h"
#include "api/cashier/handlers.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "api/patients/protected_fields.h"
#include "api/request_params.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::cashier {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// One row per listed posting: ?1 clinic. The caller adds its conditions and order.
constexpr const char* kRowsSql =
    "SELECT p.id, p.created_at, p.kind, p.method, p.reason, p.ref_type, p.ref_id, p.register, "
    " p.shift_id, t.id, t.ticket_no, pt.id, pt.full_name, pt.phone, "
    " (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e WHERE e.posting_id = p.id "
    "   AND (e.account = 'drawer:' || p.register OR e.account LIKE 'provider:%' OR e.account = "
    "   'safe:' || p.register)), "
    " (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e WHERE e.posting_id = p.id "
    "   AND e.account LIKE 'patient\\_debt:%' ESCAPE '\\' AND e.amount_uzs > 0), "
    " (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e WHERE e.posting_id = p.id "
    "   AND e.account = 'corrections'), "
    " (SELECT count(*) FROM ledger_entries e WHERE e.posting_id = p.id AND e.account = "
    "   'safe:' || p.register AND e.amount_uzs < 0), "
    " (SELECT count(*) FROM ledger_postings r WHERE r.reverses_posting_id = p.id AND r.kind = "
    "   'void'), t.doctor_id, t.cashier_name, p.author_name, t.notes, t.void_reason "
    "FROM ledger_postings p "
    "LEFT JOIN transactions t ON p.ref_type IN ('transaction', 'refund_of_transaction') AND "
    " t.id = p.ref_id AND t.clinic_id = p.clinic_id "
    "LEFT JOIN patients pt ON pt.clinic_id = p.clinic_id AND pt.id = CASE WHEN t.id IS NOT NULL "
    " THEN t.patient_id WHEN p.ref_type IN ('patient', 'patient_balance_correction') THEN "
    " p.ref_id END "
    "WHERE p.clinic_id = ?1 AND p.reverses_posting_id IS NULL AND p.kind IN ('payment', "
    " 'refund', 'deposit', 'adjustment', 'deposit_withdrawal') "
    // A posting the journal replaced (an edit) or took back (a deletion) is not a row; a
    // cancelled one is, marked void.
    "AND NOT EXISTS (SELECT 1 FROM ledger_postings x WHERE x.reverses_posting_id = p.id AND "
    " x.kind <> 'void') ";

// Maps a SQL NULL to JSON null; otherwise it returns the column's text.
json text_or_null(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}

// The row's figures from the entries' sums.
struct RowMoney {
  // amount is the row total, paid is the part that moved real money, and debt is the part put on
  // the patient's debt.
  std::int64_t amount, paid, debt;
};
// Column 14 is the drawer, provider and safe sum, column 15 the positive patient-debt entries, and
// column 16 the corrections entries. A balance correction reports its corrections sum with zero
// paid and debt. Any other row gives amount = paid + debt: for example, 200000 to the drawer and
// 100000 to debt give 300000, 200000 and 100000.
RowMoney row_money(const tulpor::db::Statement& s) {
  const std::int64_t money = s.column_int(14), debt = s.column_int(15),
                     corrections = s.column_int(16);
  const bool balance_correction =
      !s.column_is_null(5) && s.column_text(5) == "patient_balance_correction";
  if (balance_correction)
    return {corrections, 0, 0};
  return {money + debt, money, debt};
}

// Reads a checkout's items in their stored position. detail=true gives the full shape for
// transaction_detail, and false the short shape for list rows. The list calls this once per
// checkout row.
std::vector<json> items_of(tulpor::db::Connection& c, const std::string& transaction_id,
                           bool detail) {
  auto s = c.prepare(
      "SELECT service_id, service_name_snapshot, quantity, unit_price_uzs, discount_uzs, "
      "final_amount_uzs FROM transaction_items WHERE transaction_id = ?1 ORDER BY position");
  s.bind(1, transaction_id);
  std::vector<json> out;
  while (s.step()) {
    if (detail)
      out.push_back({{"service_id", text_or_null(s, 0)},
                     {"name", s.column_text(1)},
                     {"quantity", s.column_int(2)},
                     {"unit_price_uzs", s.column_int(3)},
                     {"discount_uzs", s.column_int(4)},
                     {"final_amount_uzs", s.column_int(5)}});
    else
      out.push_back({{"service_name_snapshot", s.column_text(1)},
                     {"quantity", s.column_int(2)},
                     {"final_amount_uzs", s.column_int(5)}});
  }
  return out;
}

}  // namespace

// The amount filter matches the absolute value of a row's total, so "-50000" and "50000" both find
// ±50000. Parsing must consume the whole string and stay within kMaxAmountUzs. Any failure,
// including out-of-range input from stoll, becomes a validation error on "amount".
Response transactions(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  const std::string method = query_text(ctx, "method", text_limits::kCode);
  const std::string kind = query_text(ctx, "kind", text_limits::kCode);
  const bool include_void = query_flag(ctx, "include_void");
  const std::string search = query_text(ctx, "search");
  const std::int64_t limit = query_count(ctx, "limit", 200, 1000);
  std::optional<std::int64_t> amount;
  if (const auto a = ctx.query.get("amount"); a && !a->empty()) {
    try {
      std::size_t used = 0;
      amount = std::llabs(std::stoll(*a, &used));
      if (used != a->size() || *amount > money::kMaxAmountUzs)
        throw std::invalid_argument("amount");
    } catch (const std::exception&) {
      throw ApiError::validation({{"amount", {"Butun son bo'lishi kerak"}}});
    }
  }
  return db.read([&](tulpor::db::Connection& c) {
    // The period is resolved in the clinic's time zone, with the clinic's today as reference, and
    // bound as the half-open range [?3, ?4).
    const auto period = period_of_query(ctx, clinic_time_zone(c, clinic), clinic_today(c, clinic));
    // An empty ?5, ?6 or ?7 disables that filter, and method "card" also matches humo and uzcard.
    // ?8 searches inside name and phone, while ?9 matches the start of patient, posting and
    // transaction ids.
    std::string sql = std::string(kRowsSql) +
                      "AND p.register = ?2 AND p.created_at >= ?3 AND p.created_at < ?4 "
                      "AND (?5 = '' OR p.method = ?5 OR (?5 = 'card' AND p.method IN ('humo', "
                      "'uzcard'))) AND (?6 = '' OR p.kind = ?6) "
                      "AND (?7 = '' OR pt.full_name LIKE ?8 ESCAPE '\\' OR pt.phone LIKE ?8 "
                      "ESCAPE '\\' OR pt.id LIKE ?9 ESCAPE '\\' OR p.id LIKE ?9 ESCAPE '\\' OR "
                      "t.id LIKE ?9 ESCAPE '\\') "
                      "ORDER BY p.created_at DESC, p.id DESC";
    auto s = c.prepare(sql);
    s.bind(1, clinic).bind(2, register_).bind(3, period.first).bind(4, period.second);
    s.bind(5, method).bind(6, kind).bind(7, search).bind(8, contains_pattern(search));
    std::string prefix = contains_pattern(search);
    prefix.erase(0, 1);  // the beginning of an id: no leading %
    s.bind(9, prefix);
    const bool protected_fields = patients::sees_protected_fields(who);
    json rows = json::array();
    // The SQL has no LIMIT because void rows and amount mismatches are skipped here. limit
    // therefore counts only rows actually kept, and the loop stops once that many are collected.
    while (s.step() && static_cast<std::int64_t>(rows.size()) < limit) {
      const bool is_void = s.column_int(18) > 0;
      if (is_void && !include_void)
        continue;
      const RowMoney m = row_money(s);
      if (amount && std::llabs(m.amount) != *amount)
        continue;
      // Only a posting whose ref_type is 'transaction' is shown as the checkout. A
      // refund_of_transaction row joins t only to find the patient; it keeps its posting id and
      // has no ticket or items.
      const bool checkout = !s.column_is_null(9) && s.column_text(5) == "transaction";
      json patient = nullptr;
      if (!s.column_is_null(11)) {
        patient = {{"id", s.column_text(11)},
                   {"full_name", s.column_text(12)},
                   {"phone", text_or_null(s, 13)}};
        if (!protected_fields)
          patients::hide_protected_fields(patient);
      }
      // source is "safe" when the posting has a negative entry on the register's safe (column 17),
      // and "cash_drawer" otherwise.
      rows.push_back(
          {{"id", checkout ? s.column_text(9) : s.column_text(0)},
           {"created_at", s.column_text(1)},
           {"register", s.column_text(7)},
           {"shift_id", text_or_null(s, 8)},
           {"amount_uzs", m.amount},
           {"kind", s.column_text(2)},
           {"payment_method", text_or_null(s, 3)},
           {"notes", checkout ? text_or_null(s, 22) : text_or_null(s, 4)},
           {"is_void", is_void},
           {"ticket_no", checkout ? text_or_null(s, 10) : json(nullptr)},
           {"paid_amount_uzs", m.paid},
           {"debt_uzs", m.debt},
           {"source", s.column_int(17) > 0 ? "safe" : "cash_drawer"},
           {"patient", patient},
           {"items", checkout ? json(items_of(c, s.column_text(9), false)) : json::array()}});
    }
    return Response::json(rows);
  });
}

// The id may be a transaction id or a posting id. When several live postings match, ORDER BY
// created_at LIMIT 1 takes the earliest. A posting replaced by a non-void reversal is excluded by
// kRowsSql and gives 404.
Response transaction_detail(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  return db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(std::string(kRowsSql) +
                       "AND ((p.ref_type = 'transaction' AND p.ref_id = ?2) OR p.id = ?2) "
                       "ORDER BY p.created_at LIMIT 1");
    s.bind(1, clinic).bind(2, id);
    if (!s.step())
      throw ApiError(404, "NOT_FOUND", "To'lov topilmadi");
    const RowMoney m = row_money(s);
    const bool checkout = !s.column_is_null(9) && s.column_text(5) == "transaction";
    json doctor_name = nullptr;
    // The doctor's name comes from a separate lookup and stays null when no user row has that id.
    if (!s.column_is_null(19)) {
      auto d = c.prepare("SELECT full_name FROM users WHERE id = ?1");
      d.bind(1, s.column_text(19));
      if (d.step())
        doctor_name = text_or_null(d, 0);
    }
    json payments = json::array();
    // A checkout lists its payment legs from transaction_payments. Any other row gets at most one
    // leg, built from the posting's method and paid sum, and only when paid is nonzero.
    if (checkout) {
      auto legs = c.prepare(
          "SELECT method, amount_uzs FROM transaction_payments WHERE transaction_id = ?1 "
          "ORDER BY id");
      legs.bind(1, s.column_text(9));
      while (legs.step())
        payments.push_back({{"method", legs.column_text(0)}, {"amount_uzs", legs.column_int(1)}});
    } else if (m.paid != 0 && !s.column_is_null(3)) {
      payments.push_back({{"method", s.column_text(3)}, {"amount_uzs", m.paid}});
    }
    const std::int64_t total = m.amount;
    // Status follows from debt and paid. No debt gives "paid", all debt gives "debt", and a mix
    // gives "partial": paid 200000 with debt 100000 is "partial". A balance correction has zero
    // debt, so it reads "paid".
    const std::string status = m.debt == 0 ? "paid" : (m.paid == 0 ? "debt" : "partial");
    json out = {{"id", checkout ? s.column_text(9) : s.column_text(0)},
                {"kind", s.column_text(2)},
                {"register", s.column_text(7)},
                {"occurred_at", s.column_text(1)},
                {"patient_id", text_or_null(s, 11)},
                {"patient_name", text_or_null(s, 12)},
                {"patient_phone", text_or_null(s, 13)},
                {"doctor_id", text_or_null(s, 19)},
                {"doctor_name", doctor_name},
                {"cashier_name", checkout ? text_or_null(s, 20) : text_or_null(s, 21)},
                {"payment_method", text_or_null(s, 3)},
                {"notes", checkout ? text_or_null(s, 22) : text_or_null(s, 4)},
                {"is_void", s.column_int(18) > 0},
                {"void_reason", text_or_null(s, 23)},
                {"ticket_no", checkout ? text_or_null(s, 10) : json(nullptr)},
                {"items", checkout ? json(items_of(c, s.column_text(9), true)) : json::array()},
                {"payments", payments},
                {"total_uzs", total},
                {"paid_uzs", m.paid},
                {"debt_uzs", m.debt},
                {"status", status}};
    // The protected-field filter runs on a one-key object holding only the phone. If it removes
    // the key, patient_phone becomes null; otherwise whatever value it left is used.
    if (!patients::sees_protected_fields(who)) {
      json p = {{"phone", out["patient_phone"]}};
      patients::hide_protected_fields(p);
      out["patient_phone"] = p.contains("phone") ? p["phone"] : json(nullptr);
    }
    return Response::json(out);
  });
}

}  // namespace tulpor::api::cashier
