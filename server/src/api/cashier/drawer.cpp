// The drawer of a register: cash taken in and not yet moved out (docs/ledger.md), its parts,
// and its entries newest first.
#include "api/cashier/handlers.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "api/request_params.h"
#include "db/connection.h"
#include "db/database.h"
#include "ledger/ledger.h"

namespace tulpor::api::cashier {

namespace {

using nlohmann::json;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The drawer's ref_type label of a posting kind.
std::string drawer_ref_type(const std::string& kind) {
  // Payments and deposits share the cash_payment label. Any kind not named here falls through to
  // cash_adjustment.
  if (kind == "payment" || kind == "deposit")
    return "cash_payment";
  if (kind == "refund")
    return "cash_refund";
  if (kind == "encashment")
    return "encashment";
  if (kind == "expense")
    return "cash_expense";
  return "cash_adjustment";
}

}  // namespace

// One aggregate over the register's drawer entries places each entry in one part. Adjustments and
// shift open or close postings go to adj, and encashments whose posting also touches the
// register's safe go to safe. Any other entry goes to in when positive and to out otherwise. Safe
// and out are negated so both are reported as positive sums.
Response cash_on_hand(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  return db.read([&](tulpor::db::Connection& c) {
    // Every drawer entry falls in exactly one part, so the parts add up to the balance.
    auto s = c.prepare(
        "WITH d AS (SELECT e.amount_uzs AS a, p.kind AS k, EXISTS (SELECT 1 FROM ledger_entries "
        "  x WHERE x.posting_id = p.id AND x.account = ?3) AS to_safe "
        "  FROM ledger_entries e JOIN ledger_postings p ON p.id = e.posting_id "
        "  WHERE e.clinic_id = ?1 AND e.account = ?2), "
        "c AS (SELECT a, CASE WHEN k IN ('adjustment', 'shift_open', 'shift_close') THEN 'adj' "
        "  WHEN k = 'encashment' AND to_safe THEN 'safe' WHEN a > 0 THEN 'in' ELSE 'out' END "
        "  AS part FROM d) "
        "SELECT coalesce(sum(a), 0), "
        " coalesce(sum(CASE WHEN part = 'in' THEN a END), 0), "
        " coalesce(sum(CASE WHEN part = 'safe' THEN -a END), 0), "
        " coalesce(sum(CASE WHEN part = 'out' THEN -a END), 0), "
        " coalesce(sum(CASE WHEN part = 'adj' THEN a END), 0) FROM c");
    s.bind(1, clinic)
        .bind(2, tulpor::ledger::drawer(register_))
        .bind(3, tulpor::ledger::safe(register_));
    // An aggregate without GROUP BY always yields one row, and coalesce turns empty sums into 0. A
    // drawer with no entries therefore reports zeros without checking step().
    s.step();
    return Response::json({{"register", register_},
                           {"cash_on_hand_uzs", s.column_int(0)},
                           {"cash_in_uzs", s.column_int(1)},
                           {"encashed_to_safe_uzs", s.column_int(2)},
                           {"cash_out_uzs", s.column_int(3)},
                           {"adjustments_uzs", s.column_int(4)}});
  });
}

// Lists the register's drawer entries newest first, with rowid breaking ties between equal
// timestamps, capped by the count from query_count.
Response cash_on_hand_entries(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  const std::int64_t limit = query_count(ctx, "limit", 200, 1000);
  return db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(
        "SELECT p.id, p.kind, e.amount_uzs, p.reason, p.created_at, p.author_name, p.shift_id, "
        "p.method FROM ledger_entries e JOIN ledger_postings p ON p.id = e.posting_id "
        "WHERE e.clinic_id = ?1 AND e.account = ?2 "
        "ORDER BY p.created_at DESC, p.rowid DESC LIMIT ?3");
    s.bind(1, clinic).bind(2, tulpor::ledger::drawer(register_)).bind(3, limit);
    json out = json::array();
    while (s.step()) {
      const std::int64_t amount = s.column_int(2);
      // The sign becomes `direction` and the amount is reported unsigned, so a zero amount shows
      // as "out". Nullable columns map to JSON null.
      out.push_back({{"id", s.column_text(0)},
                     {"ref_type", drawer_ref_type(s.column_text(1))},
                     {"kind", s.column_text(1)},
                     {"direction", amount > 0 ? "in" : "out"},
                     {"amount_uzs", amount > 0 ? amount : -amount},
                     {"reason", s.column_is_null(3) ? json(nullptr) : json(s.column_text(3))},
                     {"created_at", s.column_text(4)},
                     {"author", s.column_is_null(5) ? json(nullptr) : json(s.column_text(5))},
                     {"shift_id", s.column_is_null(6) ? json(nullptr) : json(s.column_text(6))},
                     {"method", s.column_is_null(7) ? json(nullptr) : json(s.column_text(7))}});
    }
    return Response::json(out);
  });
}

}  // namespace tulpor::api::cashier
