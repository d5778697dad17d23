// The safe of a register: its balance and live entries, and the manual deposits an
// administrator adds, edits (reversal + new posting) and removes (reversal, kept for audit).
#include "api/cashier/handlers.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/money/fields.h"
#include "api/money/roles.h"
#include "api/request_params.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::cashier {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The kind and ref_type of an administrator's deposit. live_deposit's query spells
// 'manual_deposit' out literally, so the two must stay equal.
constexpr const char* kDepositKind = "manual_deposit";
// Kind of the posting that takes a deposit back, both on delete and as the first half of an edit.
constexpr const char* kDepositReversalKind = "manual_deposit_reversal";

// Live postings: neither reversed nor a reversal.
constexpr const char* kLive =
    "p.reverses_posting_id IS NULL AND NOT EXISTS (SELECT 1 FROM ledger_postings r WHERE "
    "r.reverses_posting_id = p.id)";

// Maps a posting kind to the ref_type shown in the safe list. Encashment and manual deposits keep
// their kind, and refund, expense and payroll get a "safe_" prefix. Any other kind, for example
// "deposit_withdrawal" or an unknown one, falls through to "safe_adjustment".
std::string safe_ref_type(const std::string& kind) {
  if (kind == "encashment" || kind == kDepositKind)
    return kind;
  if (kind == "refund")
    return "safe_refund";
  if (kind == "expense")
    return "safe_expense";
  if (kind == "payroll")
    return "safe_payroll";
  return "safe_adjustment";
}

// One live deposit as read by live_deposit. register_ names the safe, and amount_uzs is the
// deposit's own entry on that safe, which post_deposit writes as the positive side.
struct LiveDeposit {
  std::string posting_id;
  std::string register_;
  std::int64_t amount_uzs;
  std::string reason;
};

// The live deposit of the clinic; 404 when there is none or it was removed.
LiveDeposit live_deposit(tulpor::db::Connection& c, const std::string& clinic,
                         const std::string& deposit_id) {
  // Finds the deposit by its ref_id, the id the client holds, and not by posting id. An edit posts
  // a new posting under the same ref_id, and kLive keeps only the one that is neither reversed nor
  // a reversal. The subquery reads only the safe:<register> entry, never the owner-equity side.
  auto s = c.prepare(
      std::string("SELECT p.id, p.register, coalesce(p.reason, ''), (SELECT e.amount_uzs "
                  "FROM ledger_entries e WHERE e.posting_id = p.id AND e.account = 'safe:' "
                  "|| p.register) FROM ledger_postings p WHERE p.clinic_id = ?1 AND "
                  "p.kind = 'manual_deposit' AND p.ref_type = 'manual_deposit' AND "
                  "p.ref_id = ?2 AND ") +
      kLive);
  // ?1 scopes the lookup to the caller's clinic, so another clinic's deposit id also ends in 404.
  s.bind(1, clinic).bind(2, deposit_id);
  if (!s.step())
    throw ApiError(404, "NOT_FOUND", "Seyf yozuvi topilmadi yoki allaqachon o'chirilgan");
  // The field order differs from the column order: the amount is column 3 and the reason column 2.
  // A deposit stored without a reason comes back as an empty string.
  return LiveDeposit{s.column_text(0), s.column_text(1), s.column_int(3), s.column_text(2)};
}

// Reverses a live deposit (the reversal kept for audit) in the name of `who`; the author.
money::Author reverse_deposit(tulpor::db::Connection& c, const std::string& clinic,
                              const tulpor::auth::Principal& who, const LiveDeposit& live,
                              const std::string& reason) {
  // The author is resolved once and returned, so that on an edit the new posting carries the same
  // author as its reversal.
  auto author = money::author_of(c, who);
  // Once a reversal points at live.posting_id, kLive drops that posting from the balance's deposit
  // sum, the entry list and any later live_deposit lookup. That is why a second delete or edit
  // gets 404.
  tulpor::ledger::reverse(c, clinic, live.posting_id, kDepositReversalKind, reason, author.id,
                          author.name);
  return author;
}

// Posts a deposit as a balanced pair and returns the new posting's id. For example, 500000 gives
// safe:<register> +500000 and owner equity −500000. shift_id stays empty, so a deposit belongs to
// no shift.
std::string post_deposit(tulpor::db::Connection& c, const std::string& clinic,
                         const std::string& register_, const std::string& deposit_id,
                         std::int64_t amount, const std::string& reason,
                         const money::Author& author) {
  return tulpor::ledger::post(c,
                              {.clinic_id = clinic,
                               .register_ = register_,
                               .shift_id = std::nullopt,
                               .kind = kDepositKind,
                               .method = "cash",
                               .ref_type = kDepositKind,
                               .ref_id = deposit_id,
                               .reason = reason,
                               .author_id = author.id,
                               .author_name = author.name,
                               .reverses_posting_id = std::nullopt,
                               .entries = {{tulpor::ledger::safe(register_), amount},
                                           {std::string(tulpor::ledger::kOwnerEquity), -amount}}});
}

}  // namespace

// Runs one aggregate over the register's safe account. The first sum has no kLive filter, so it
// takes every entry, reversals included. The other two sums count only live positive entries of
// encashment and manual_deposit postings.
Response safe_balance(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  return db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(std::string("SELECT coalesce(sum(e.amount_uzs), 0), "
                                   " coalesce(sum(CASE WHEN ") +
                       kLive +
                       " AND p.kind = 'encashment' AND e.amount_uzs > 0 THEN e.amount_uzs END), "
                       "0), coalesce(sum(CASE WHEN " +
                       kLive +
                       " AND p.kind = 'manual_deposit' AND e.amount_uzs > 0 THEN e.amount_uzs "
                       "END), 0) FROM ledger_entries e JOIN ledger_postings p ON p.id = "
                       "e.posting_id WHERE e.clinic_id = ?1 AND e.account = ?2");
    s.bind(1, clinic).bind(2, tulpor::ledger::safe(register_));
    // An aggregate-only query always yields one row, and the coalesce calls turn an empty safe
    // into zeros rather than NULLs.
    s.step();
    const std::int64_t balance = s.column_int(0);
    const std::int64_t encashed = s.column_int(1);
    // withdrawn_from_safe_uzs is derived, not summed. With encashed 3000000, manual 500000 and
    // balance 2200000, total_in_uzs is 3500000 and withdrawn is 1300000.
    const std::int64_t manual = s.column_int(2);
    // What came in otherwise counts against what went out, so in − out = balance always.
    return Response::json({{"register", register_},
                           {"encashed_total_uzs", encashed},
                           {"manual_deposited_uzs", manual},
                           {"total_in_uzs", encashed + manual},
                           {"withdrawn_from_safe_uzs", encashed + manual - balance},
                           {"safe_balance_uzs", balance}});
  });
}

// Lists the live postings that touch the register's safe, newest first. p.rowid breaks ties
// between postings with equal created_at, so pages stay in a stable order.
Response safe_entries(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  const std::int64_t limit = query_count(ctx, "limit", 200, 1000);
  return db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(std::string("SELECT p.id, p.kind, p.ref_id, e.amount_uzs, p.reason, "
                                   "p.created_at, p.author_name FROM ledger_entries e JOIN "
                                   "ledger_postings p ON p.id = e.posting_id WHERE e.clinic_id = "
                                   "?1 AND e.account = ?2 AND ") +
                       kLive + " ORDER BY p.created_at DESC, p.rowid DESC LIMIT ?3");
    s.bind(1, clinic).bind(2, tulpor::ledger::safe(register_)).bind(3, limit);
    json out = json::array();
    while (s.step()) {
      const std::string kind = s.column_text(1);
      // The sign of the safe entry sets the direction, and only its absolute value is sent. For
      // example, −400000 becomes "out" 400000, and an entry of zero counts as "out".
      const std::int64_t amount = s.column_int(3);
      // Only manual deposits are editable, matching the PATCH and DELETE deposit routes. For them
      // ref_id is the deposit id those routes take; every other row falls back to the posting id.
      const bool deposit = kind == kDepositKind;
      out.push_back(
          {{"id", s.column_text(0)},
           {"ref_type", safe_ref_type(kind)},
           {"ref_id", deposit && !s.column_is_null(2) ? s.column_text(2) : s.column_text(0)},
           {"direction", amount > 0 ? "in" : "out"},
           {"amount_uzs", amount > 0 ? amount : -amount},
           {"reason", s.column_is_null(4) ? json(nullptr) : json(s.column_text(4))},
           {"created_at", s.column_text(5)},
           {"author", s.column_is_null(6) ? json(nullptr) : json(s.column_text(6))},
           {"editable", deposit}});
    }
    return Response::json(out);
  });
}

// The role check runs before the body is parsed. The amount must be at least 1 and the reason 3
// characters up to the note limit. The register comes from the body when given, and otherwise from
// the query string.
Response add_safe_deposit(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  money::require_administrative(who.role);
  BodyFields body(ctx.body);
  const auto amount = money::amount(body, "amount_uzs", {.required = true, .min = 1});
  const auto reason =
      body.text("reason", {.required = true, .min = 3, .max = text_limits::kNote, .lines = true});
  const auto reg = money::choice(body, "register", {"reception", "inpatient"}, false);
  body.done();
  const std::string register_ = reg ? *reg : money::register_of_query(ctx.query.get("register"));
  const std::string clinic = *who.clinic_id;
  // The deposit id is a fresh UUID apart from the posting id. It stays the same across edits,
  // while the posting behind it changes.
  const std::string deposit_id = tulpor::auth::new_uuid();
  // created_at is read back inside the same transaction, so the 201 response carries the timestamp
  // actually stored on the posting.
  const std::string created_at = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const std::string posting =
        post_deposit(c, clinic, register_, deposit_id, *amount, *reason, money::author_of(c, who));
    auto at = c.prepare("SELECT created_at FROM ledger_postings WHERE id = ?1");
    at.bind(1, posting);
    at.step();
    std::string moment = at.column_text(0);
    tx.commit();
    return moment;
  });
  return Response::json({{"id", deposit_id},
                         {"amount_uzs", *amount},
                         {"reason", *reason},
                         {"register", register_},
                         {"created_at", created_at}},
                        201);
}

// Both fields are optional, but an object body with neither key fails. The reversal and the new
// posting share one transaction, so a failure leaves the old deposit live. A missing field keeps
// its old value: sending only a reason reposts live.amount_uzs. The register cannot change, since
// live.register_ is reused.
Response update_safe_deposit(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  money::require_administrative(who.role);
  BodyFields body(ctx.body);
  const auto amount = money::amount(body, "amount_uzs", {.min = 1});
  const auto reason = body.text("reason", {.min = 3, .max = text_limits::kNote, .lines = true});
  if (!amount && !reason && ctx.body.is_object() && !ctx.body.contains("amount_uzs") &&
      !ctx.body.contains("reason"))
    body.fail("amount_uzs", "Summa yoki sabab berilishi kerak");
  body.done();
  const std::string clinic = *who.clinic_id;
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const auto live = live_deposit(c, clinic, ctx.param("id"));
    const auto author =
        reverse_deposit(c, clinic, who, live, "Tahrirlandi: " + reason.value_or(live.reason));
    post_deposit(c, clinic, live.register_, ctx.param("id"), amount.value_or(live.amount_uzs),
                 reason.value_or(live.reason), author);
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

// Takes no body. It reverses the live deposit with a fixed reason, and a repeated delete gets 404
// from live_deposit.
Response delete_safe_deposit(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  money::require_administrative(who.role);
  const std::string clinic = *who.clinic_id;
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    reverse_deposit(c, clinic, who, live_deposit(c, clinic, ctx.param("id")), "O'chirildi");
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

}  // namespace tulpor::api::cashier
