/*
 * Builds the journal feed, one page of rows drawn from several sources: ledger postings (money and
 * expenses), booked visits not yet paid, and shift openings and closings. feed_sources lists the
 * sources, and read_feed picks them by the query's source filter. Every source applies the same
 * period, register, search, amount and keyset-cursor filters and returns up to the page limit.
 * read_feed merges the rows, sorts them newest first by moment and then by row id, trims the
 * result to the limit and stamps a cursor on each row. Row ids carry a per-source prefix ("p:",
 * "a:", "so:", "sc:"), so one cursor string orders rows from every table against each other.
 */
#include "api/journal/feed.h"

#include <algorithm>
#include <map>

#include "db/connection.h"
#include "http/message_catalog.h"

namespace tulpor::api::journal {

namespace {

using nlohmann::json;

// Bounds that hold every stored moment and row id ("~" sorts after every id character), bound when
// the query gives no period or cursor.
constexpr const char* kFirstMoment = "0000";
constexpr const char* kLastMoment = "9999";
constexpr const char* kLastRowId = "~";

// The one upper bound of the moment: the period's end or the cursor's moment, whichever is earlier.
std::string upper_bound(const std::optional<std::string>& to,
                        const std::optional<FeedCursor>& cursor) {
  // The moment clause keeps rows up to and including the cursor's moment. The separate keyset
  // clause in each query then drops rows at that moment whose prefixed id is not below the
  // cursor's id. Together they mean "strictly before the cursor in (moment, id) order".
  std::string bound = to.value_or(kLastMoment);
  if (cursor && cursor->occurred_at < bound)
    bound = cursor->occurred_at;
  return bound;
}

// SQL NULL becomes JSON null rather than an empty string, so the client can tell "absent" from
// "blank".
json text_or_null(tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}

// Sums of one posting's entries by kind of account.
struct Sums {
  // money is the sum of drawer and provider entries. drawer is kept apart as well, so an
  // encashment can be read from the drawer alone.
  std::int64_t revenue = 0, money = 0, drawer = 0, safe = 0, debt = 0, expenses = 0,
               corrections = 0;
};

bool starts(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so text shorter than the prefix compares unequal and does
  // not match.
  return text.substr(0, prefix.size()) == prefix;
}

// Reuses one prepared statement for every id by resetting and rebinding it. An id with no entries
// still gets an all-zero Sums, so callers can use .at(id) for each requested id. Accounts matching
// no branch are ignored.
std::map<std::string, Sums> posting_sums(tulpor::db::Connection& c,
                                         const std::vector<std::string>& ids) {
  std::map<std::string, Sums> out;
  auto s = c.prepare("SELECT account, amount_uzs FROM ledger_entries WHERE posting_id = ?1");
  for (const auto& id : ids) {
    s.reset();
    s.bind(1, id);
    Sums sums;
    while (s.step()) {
      const std::string account = s.column_text(0);
      const std::int64_t a = s.column_int(1);
      if (account == "revenue")
        sums.revenue += a;
      else if (account == "expenses")
        sums.expenses += a;
      else if (account == "corrections")
        sums.corrections += a;
      else if (starts(account, "drawer:")) {
        sums.drawer += a;
        sums.money += a;
      } else if (starts(account, "provider:"))
        sums.money += a;
      else if (starts(account, "safe:"))
        sums.safe += a;
      else if (starts(account, "patient_debt:"))
        sums.debt += a;
    }
    out.emplace(id, sums);
  }
  return out;
}

struct Shape {
  std::string source;
  std::int64_t amount = 0;
  std::string status;
};

// What a posting is in the journal: its source, signed amount and status.
Shape shape_of(const std::string& kind, const std::string& ref_type, const Sums& s) {
  // Revenue is booked negative for a sale, so the total is its negation. Example: revenue -100000,
  // money 60000 and debt 40000 give total 100000 and status "partial". With debt 0 the status is
  // "paid". With money 0 and debt nonzero it is "debt".
  if (kind == "payment" && ref_type == "transaction") {
    const std::int64_t total = -s.revenue;
    const std::int64_t paid = s.money < 0 ? -s.money : s.money;
    const std::int64_t debt = s.debt < 0 ? -s.debt : s.debt;
    const std::string status = debt == 0 ? "paid" : (paid == 0 ? "debt" : "partial");
    return {"transaction", total, status};
  }
  // A payment not tied to a transaction is a debt payment. Its sign decides between refund and
  // paid.
  if (kind == "payment")
    return {"debt_payment", s.money, s.money < 0 ? "refund" : "paid"};
  if (kind == "deposit")
    return {"deposit", s.money, s.money < 0 ? "refund" : "paid"};
  if (kind == "refund")
    return {"refund", s.money + s.safe, "refund"};
  if (kind == "adjustment") {
    // An adjustment that moved no money is shown by its corrections entry, negated.
    const std::int64_t amount = s.money != 0 ? s.money : -s.corrections;
    return {"correction", amount, amount < 0 ? "refund" : "paid"};
  }
  if (kind == "void")
    return {"void", s.money + s.safe != 0 ? s.money + s.safe : s.revenue, "refund"};
  if (kind == "encashment")
    return {"encashment", s.drawer, "transfer"};
  if (kind == "manual_deposit" || kind == "manual_deposit_reversal" || kind == "deposit_withdrawal")
    return {"safe_deposit", s.safe, "transfer"};
  if (kind == "expense" || kind == "expense_void")
    return {"expense", -s.expenses, "expense"};
  // Any other kind is shown under its own name, with its money sum.
  return {kind, s.money, "paid"};
}

bool amount_fits(const FeedQuery& q, std::int64_t amount) {
  if (!q.amount)
    return true;
  // The filter compares absolute values within a tolerance window. Example: amount 50500 with
  // tolerance 1000 accepts anything from 49500 to 51500, so -50000 fits.
  const std::int64_t a = amount < 0 ? -amount : amount;
  return a >= *q.amount - q.amount_tolerance && a <= *q.amount + q.amount_tolerance;
}

// Postings of money kinds (shift differences are shown by the shift rows), of transactions
// that are not in the recycle bin.
constexpr const char* kLedgerKinds =
    "('payment', 'refund', 'deposit', 'adjustment', 'void', 'encashment', 'manual_deposit', "
    "'manual_deposit_reversal', 'deposit_withdrawal', 'expense', 'expense_void')";

// Reads postings newest first in batches. Each posting's entries are summed into its journal
// shape, and a posting whose amount misses the amount filter is dropped. The ORDER BY matches the
// keyset clause, so each batch resumes exactly after the previous one.
std::vector<FeedRow> ledger_rows(tulpor::db::Connection& c, const FeedQuery& q, std::int64_t limit,
                                 bool expenses_only, bool money_only) {
  std::string sql =
      "SELECT p.id, p.created_at, p.kind, COALESCE(p.ref_type, ''), p.ref_id, p.method, "
      "p.reason, p.author_name, p.register, "
      "CASE WHEN p.reverses_posting_id IS NOT NULL OR EXISTS (SELECT 1 FROM ledger_postings r "
      "WHERE r.reverses_posting_id = p.id) THEN 1 ELSE 0 END, "
      "pat.id, pat.full_name, pat.phone, COALESCE(d.full_name, d.email), t.cashier_name, t.notes "
      "FROM ledger_postings p "
      "LEFT JOIN transactions t ON p.ref_type = 'transaction' AND t.id = p.ref_id "
      "LEFT JOIN patients pat ON pat.id = COALESCE(t.patient_id, CASE WHEN p.ref_type = "
      "'patient' THEN p.ref_id END) "
      "LEFT JOIN users d ON d.id = t.doctor_id "
      "WHERE p.clinic_id = ?1 AND p.kind IN " +
      std::string(kLedgerKinds) +
      " AND t.deleted_at IS NULL "
      "AND p.created_at >= ?2 AND p.created_at <= ?3 "
      "AND (CAST(?4 AS TEXT) IS NULL OR p.register = ?4) "
      "AND (?5 <> 0 OR (p.reverses_posting_id IS NULL AND NOT EXISTS (SELECT 1 FROM "
      "ledger_postings r WHERE r.reverses_posting_id = p.id))) "
      // The period and the keyset are one plain range on created_at, ?3 the lower of the
      // period's end and the cursor (always bound: an OR with "parameter IS NULL", or two upper
      // bounds the planner cannot compare, would keep the index from seeking to the cursor).
      "AND (p.created_at < ?6 OR 'p:' || p.id < ?7) "
      "AND (CAST(?8 AS TEXT) IS NULL OR lower(pat.full_name) LIKE ?8 ESCAPE '\\' OR "
      "lower(COALESCE(pat.phone, '')) LIKE ?8 ESCAPE '\\' OR lower(COALESCE(d.full_name, '')) "
      "LIKE ?8 ESCAPE '\\' OR lower(COALESCE(p.author_name, '')) LIKE ?8 ESCAPE '\\' OR "
      "lower(COALESCE(p.reason, '')) LIKE ?8 ESCAPE '\\') ";
  // expenses_only and money_only split expense postings from money postings, letting each source
  // answer its own filter.
  if (expenses_only)
    sql += "AND p.kind IN ('expense', 'expense_void') ";
  if (money_only)
    sql += "AND p.kind NOT IN ('expense', 'expense_void') ";
  sql += "ORDER BY p.created_at DESC, p.id DESC LIMIT ?9";
  auto s = c.prepare(sql);

  std::vector<FeedRow> out;
  std::optional<FeedCursor> after = q.before;
  // With an amount filter a batch may keep few rows: read on, within a bound.
  const std::int64_t batch = q.amount ? std::max<std::int64_t>(limit, 500) : limit;
  // With an amount filter, at most 20 rounds of at least 500 rows are read, which bounds the work
  // when few postings match.
  for (int round = 0; round < (q.amount ? 20 : 1) && std::ssize(out) < limit; ++round) {
    s.reset();
    s.bind(1, q.clinic_id);
    s.bind(2, q.from.value_or(kFirstMoment));
    // The upper bound is recomputed from the advancing cursor on each round, not only from the
    // query's cursor.
    s.bind(3, upper_bound(q.to, after));
    s.bind_optional(4, q.register_);
    s.bind(5, std::int64_t{q.include_void ? 1 : 0});
    s.bind(6, after ? after->occurred_at : std::string(kLastMoment));
    s.bind(7, after ? after->row_id : std::string(kLastRowId));
    s.bind_optional(8, q.search);
    s.bind(9, batch);
    struct Head {
      std::string id, created_at, kind, ref_type;
      json ref_id, method, reason, author, register_;
      bool is_void;
      json patient_id, patient_name, patient_phone, doctor_name, cashier_name, notes;
    };
    std::vector<Head> heads;
    while (s.step())
      heads.push_back({s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3),
                       text_or_null(s, 4), text_or_null(s, 5), text_or_null(s, 6),
                       text_or_null(s, 7), text_or_null(s, 8), s.column_int(9) != 0,
                       text_or_null(s, 10), text_or_null(s, 11), text_or_null(s, 12),
                       text_or_null(s, 13), text_or_null(s, 14), text_or_null(s, 15)});
    // An empty batch means nothing is left in range.
    if (heads.empty())
      break;
    // The cursor advances past the last posting read, not the last one kept, so filtered-out rows
    // are never read twice.
    after = FeedCursor{heads.back().created_at, "p:" + heads.back().id};
    std::vector<std::string> ids;
    for (const auto& h : heads)
      ids.push_back(h.id);
    const auto sums = posting_sums(c, ids);

    // Prepared once per round and rebound for each transaction posting.
    auto items = c.prepare(
        "SELECT service_name_snapshot, quantity, final_amount_uzs FROM transaction_items WHERE "
        "transaction_id = ?1 ORDER BY position");
    for (const auto& h : heads) {
      const Shape shape = shape_of(h.kind, h.ref_type, sums.at(h.id));
      if (!amount_fits(q, shape.amount))
        continue;
      json entry = {{"id", "p:" + h.id},
                    {"source", shape.source},
                    {"ref_id", h.ref_type == "transaction" ? h.ref_id : json(h.id)},
                    {"occurred_at", h.created_at},
                    {"patient_id", h.patient_id},
                    {"patient_name", h.patient_name},
                    {"patient_phone", h.patient_phone},
                    {"doctor_name", h.doctor_name},
                    {"diagnosis", nullptr},
                    {"amount_uzs", shape.amount},
                    {"status", shape.status},
                    {"payment_method", h.method},
                    {"description", h.reason},
                    {"note", h.ref_type == "transaction" ? h.notes : json(nullptr)},
                    {"cashier_name", h.cashier_name.is_null() ? h.author : h.cashier_name},
                    {"is_void", h.is_void},
                    {"department", nullptr},
                    {"register", h.register_}};
      // Only postings of a transaction carry a line list. The check also skips a transaction
      // posting whose ref_id is null.
      if (h.ref_type == "transaction" && h.ref_id.is_string()) {
        json list = json::array();
        items.reset();
        items.bind(1, h.ref_id.get<std::string>());
        while (items.step())
          list.push_back({{"name", items.column_text(0)},
                          {"quantity", items.column_int(1)},
                          {"amount_uzs", items.column_int(2)}});
        entry["items"] = std::move(list);
      }
      out.push_back({h.created_at, "p:" + h.id, std::move(entry)});
      if (std::ssize(out) >= limit)
        break;
    }
    // A batch shorter than requested was the last one in range.
    if (std::ssize(heads) < batch)
      break;
  }
  return out;
}

// Shifts opened (amount: the stated opening cash) or closed (amount: the counted cash).
std::vector<FeedRow> shift_rows(tulpor::db::Connection& c, const FeedQuery& q, std::int64_t limit,
                                bool opened) {
  // The same query serves openings and closings. Only the moment column, the amount column, the
  // notes and the id prefix differ.
  const std::string at = opened ? "s.opened_at" : "s.closed_at";
  const std::string prefix = opened ? "so:" : "sc:";
  auto s = c.prepare(
      "SELECT s.id, " + at + ", s.register, " +
      (opened ? "s.opening_cash_uzs" : "s.actual_cash_uzs") + ", o.full_name, " +
      (opened ? "NULL" : "s.closing_notes") +
      " FROM shifts s LEFT JOIN shift_operators o ON o.id = s.operator_id "
      "WHERE s.clinic_id = ?1 AND " +
      at +
      " IS NOT NULL "
      "AND " +
      at + " >= ?2 AND " + at +
      " <= ?3 "
      "AND (CAST(?4 AS TEXT) IS NULL OR s.register = ?4) "
      "AND (" +
      at + " < ?5 OR '" + prefix +
      "' || s.id < ?6) "
      "AND (CAST(?7 AS TEXT) IS NULL OR lower(COALESCE(o.full_name, '')) LIKE ?7 ESCAPE '\\') "
      "ORDER BY " +
      at + " DESC, s.id DESC LIMIT ?8");
  s.bind(1, q.clinic_id);
  s.bind(2, q.from.value_or(kFirstMoment));
  // Shift queries take the cursor straight from the query, since they read in a single pass.
  s.bind(3, upper_bound(q.to, q.before));
  s.bind_optional(4, q.register_);
  s.bind(5, q.before ? q.before->occurred_at : std::string(kLastMoment));
  s.bind(6, q.before ? q.before->row_id : std::string(kLastRowId));
  s.bind_optional(7, q.search);
  // Under an amount filter, the query reads up to 2000 rows in one go and filters them in the loop
  // below, with no further rounds.
  s.bind(8, q.amount ? std::int64_t{2000} : limit);
  std::vector<FeedRow> out;
  // Rows past the limit are not read once the limit is reached.
  while (s.step() && std::ssize(out) < limit) {
    // A shift with no recorded cash shows 0.
    const std::int64_t amount = s.column_is_null(3) ? 0 : s.column_int(3);
    if (!amount_fits(q, amount))
      continue;
    const std::string id = prefix + s.column_text(0);
    json entry = {{"id", id},
                  {"source", opened ? "shift_opened" : "shift_closed"},
                  {"ref_id", s.column_text(0)},
                  {"occurred_at", s.column_text(1)},
                  {"patient_id", nullptr},
                  {"patient_name", nullptr},
                  {"patient_phone", nullptr},
                  {"doctor_name", nullptr},
                  {"diagnosis", nullptr},
                  {"amount_uzs", amount},
                  {"status", "transfer"},
                  {"payment_method", "cash"},
                  {"description", tulpor::http::translate_message(
                                      opened ? "Smena ochildi" : "Smena yopildi", q.language)},
                  {"note", text_or_null(s, 5)},
                  {"cashier_name", text_or_null(s, 4)},
                  {"is_void", false},
                  {"department", nullptr},
                  {"register", s.column_text(2)}};
    out.push_back({s.column_text(1), id, std::move(entry)});
  }
  return out;
}

// Visits booked and not yet paid at the desk: appointments without a transaction. A cancelled or
// missed one is a void row, shown with include_void. The amount is the booked service's price,
// money expected rather than taken; the figures never count it.
std::vector<FeedRow> pending_visit_rows(tulpor::db::Connection& c, const FeedQuery& q,
                                        std::int64_t limit) {
  // Visits belong to the reception register. Any other register filter yields no visit rows.
  if (q.register_ && *q.register_ != "reception")
    return {};
  auto s = c.prepare(
      "SELECT a.id, a.created_at, a.status, a.service_name_snapshot, "
      "COALESCE(a.service_price_snapshot, 0), a.reason, a.notes, pat.id, pat.full_name, "
      "pat.phone, COALESCE(d.full_name, d.email), COALESCE(u.full_name, u.email) "
      "FROM appointments a JOIN patients pat ON pat.id = a.patient_id "
      "LEFT JOIN users d ON d.id = a.doctor_id LEFT JOIN users u ON u.id = a.created_by "
      "WHERE a.clinic_id = ?1 AND a.transaction_id IS NULL "
      "AND (?4 <> 0 OR a.status NOT IN ('canceled', 'no_show')) "
      "AND a.created_at >= ?2 AND a.created_at <= ?3 "
      "AND (a.created_at < ?5 OR 'a:' || a.id < ?6) "
      "AND (CAST(?7 AS TEXT) IS NULL OR lower(pat.full_name) LIKE ?7 ESCAPE '\\' OR "
      "lower(COALESCE(pat.phone, '')) LIKE ?7 ESCAPE '\\' OR lower(COALESCE(d.full_name, '')) "
      "LIKE ?7 ESCAPE '\\' OR lower(COALESCE(a.reason, '')) LIKE ?7 ESCAPE '\\') "
      "ORDER BY a.created_at DESC, a.id DESC LIMIT ?8");
  s.bind(1, q.clinic_id);
  s.bind(2, q.from.value_or(kFirstMoment));
  s.bind(3, upper_bound(q.to, q.before));
  s.bind(4, std::int64_t{q.include_void ? 1 : 0});
  s.bind(5, q.before ? q.before->occurred_at : std::string(kLastMoment));
  s.bind(6, q.before ? q.before->row_id : std::string(kLastRowId));
  s.bind_optional(7, q.search);
  // As for shifts, an amount filter widens the single read to 2000 rows.
  s.bind(8, q.amount ? std::int64_t{2000} : limit);
  std::vector<FeedRow> out;
  while (s.step() && std::ssize(out) < limit) {
    const std::int64_t amount = s.column_int(4);
    if (!amount_fits(q, amount))
      continue;
    const std::string status = s.column_text(2);
    const std::string id = "a:" + s.column_text(0);
    json items = json::array();
    // A visit with no service snapshot has an empty line list, though its amount still shows the
    // price, which defaults to 0.
    if (!s.column_is_null(3))
      items.push_back({{"name", s.column_text(3)}, {"quantity", 1}, {"amount_uzs", amount}});
    json entry = {{"id", id},
                  {"source", "appointment"},
                  {"ref_id", s.column_text(0)},
                  {"occurred_at", s.column_text(1)},
                  {"patient_id", s.column_text(7)},
                  {"patient_name", text_or_null(s, 8)},
                  {"patient_phone", text_or_null(s, 9)},
                  {"doctor_name", text_or_null(s, 10)},
                  {"diagnosis", nullptr},
                  {"amount_uzs", amount},
                  {"status", "pending"},
                  {"payment_method", nullptr},
                  {"description", text_or_null(s, 5)},
                  {"note", text_or_null(s, 6)},
                  {"cashier_name", text_or_null(s, 11)},
                  {"is_void", status == "canceled" || status == "no_show"},
                  {"department", nullptr},
                  {"register", "reception"},
                  {"items", std::move(items)}};
    out.push_back({s.column_text(1), id, std::move(entry)});
  }
  return out;
}

}  // namespace

// Built once on first use. Each entry has a name, the filter values it answers and a fetch
// function. The ledger source passes money_only when any filter is set, so the "transactions"
// filter leaves expense postings to the "expenses" source. Both shift sources answer "shifts".
const std::vector<FeedSource>& feed_sources() {
  static const std::vector<FeedSource> sources = {
      {"ledger",
       {"transactions"},
       [](tulpor::db::Connection& c, const FeedQuery& q, std::int64_t n) {
         return ledger_rows(c, q, n, false, q.source_filter.has_value());
       }},
      {"expenses",
       {"expenses"},
       [](tulpor::db::Connection& c, const FeedQuery& q, std::int64_t n) {
         return ledger_rows(c, q, n, true, false);
       }},
      {"pending_visits",
       {"appointments"},
       [](tulpor::db::Connection& c, const FeedQuery& q, std::int64_t n) {
         return pending_visit_rows(c, q, n);
       }},
      {"shifts_opened",
       {"shifts"},
       [](tulpor::db::Connection& c, const FeedQuery& q, std::int64_t n) {
         return shift_rows(c, q, n, true);
       }},
      {"shifts_closed",
       {"shifts"},
       [](tulpor::db::Connection& c, const FeedQuery& q, std::int64_t n) {
         return shift_rows(c, q, n, false);
       }},
  };
  return sources;
}

std::string encode_cursor(const FeedCursor& cursor) {
  // The moment comes first, so decode_cursor splits at the first bar. A moment must not contain
  // '|', while a row id may.
  return cursor.occurred_at + "|" + cursor.row_id;
}

std::optional<FeedCursor> decode_cursor(std::string_view text) {
  const auto bar = text.find('|');
  // A cursor is rejected if it has no bar, an empty moment, an empty row id, or more than 200
  // characters. Example: "M|p:7" decodes to moment "M" and row id "p:7".
  if (bar == std::string_view::npos || bar == 0 || bar + 1 >= text.size() || text.size() > 200)
    return std::nullopt;
  return FeedCursor{std::string(text.substr(0, bar)), std::string(text.substr(bar + 1))};
}

json read_feed(tulpor::db::Connection& c, const FeedQuery& q) {
  std::vector<FeedRow> rows;
  for (const auto& source : feed_sources()) {
    // No filter: every source but the unfiltered ledger's expenses twin (the ledger reads them).
    if (!q.source_filter) {
      if (source.name == "expenses")
        continue;
    } else if (std::ranges::find(source.filters, *q.source_filter) == source.filters.end()) {
      continue;
    }
    // Each source is asked for the full limit, since any single source might fill the whole page.
    auto part = source.fetch(c, q, q.limit);
    std::ranges::move(part, std::back_inserter(rows));
  }
  // This sort uses the same descending (moment, row id) order as every query's keyset, so a row's
  // cursor resumes each source at the right place.
  std::ranges::sort(rows, [](const FeedRow& a, const FeedRow& b) {
    return a.occurred_at != b.occurred_at ? a.occurred_at > b.occurred_at : a.row_id > b.row_id;
  });
  if (std::ssize(rows) > q.limit)
    rows.resize(static_cast<std::size_t>(q.limit));
  json out = json::array();
  for (auto& row : rows) {
    // Every row carries its own cursor, so the client can continue after the last row it shows.
    row.entry["cursor"] = encode_cursor({row.occurred_at, row.row_id});
    out.push_back(std::move(row.entry));
  }
  return out;
}

}  // namespace tulpor::api::journal
