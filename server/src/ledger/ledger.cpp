/*
 * Books double-entry postings and their reversals and reads account balances, all through SQL on
 * the caller's connection. post checks the kind, merges entries per account and refuses
 * unbalanced, overflowing or empty postings before anything is written; it then appends the
 * posting to the clinic's audit chain, writes the posting row carrying the chain link, one row per
 * non-zero account, and an audit event. reverse and reverse_in_shift read a posting not yet
 * reversed, negate its entries and book them through post, so a reversal passes the same checks
 * and is chained and audited like any posting.
 */
#include "ledger/ledger.h"

#include <map>

#include "audit/audit.h"
#include "audit/chain.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"

namespace tulpor::ledger {

namespace {

// drawer("reception") gives "drawer:reception"; patient_debt(id) gives "patient_debt:" followed by
// the id.
std::string named(std::string_view prefix, std::string_view part) {
  std::string out(prefix);
  out += ':';
  out += part;
  return out;
}

}  // namespace

std::string drawer(std::string_view register_) {
  return named("drawer", register_);
}
std::string safe(std::string_view register_) {
  return named("safe", register_);
}
std::string cash_over_short(std::string_view register_) {
  return named("cash_over_short", register_);
}
std::string provider(std::string_view method) {
  return named("provider", method);
}
std::string patient_debt(std::string_view patient_id) {
  return named("patient_debt", patient_id);
}
std::string patient_deposit(std::string_view patient_id) {
  return named("patient_deposit", patient_id);
}
std::string external(std::string_view destination) {
  return named("external", destination);
}

bool is_known_kind(std::string_view kind) {
  for (const auto known : {kPayment, kRefund, kDeposit, kAdjustment, kEncashment, kManualDeposit,
                           kManualDepositReversal, kShiftOpen, kShiftClose})
    if (kind == known)
      return true;
  for (const auto known : {kExpense, kExpenseVoid, kDepositWithdrawal, kVoid})
    if (kind == known)
      return true;
  return false;
}

std::string now_iso() {
  return tulpor::auth::iso_now();
}

std::string post(tulpor::db::Connection& c, const Posting& posting) {
  if (!is_known_kind(posting.kind))
    throw UnbalancedPosting("ledger posting kind '" + posting.kind + "' is unknown");
  // Merge per account (a stable order keeps the rows readable) and check the sum first.
  std::map<std::string, std::int64_t> per_account;
  std::int64_t sum = 0;
  // Both the account subtotal and the total are checked, as either can overflow alone. E.g. drawer
  // +60 000 and debt −60 000 sum to 0; drawer +5 then drawer −5 also sum to 0 but leave every
  // account at zero, which the check after the sum refuses.
  for (const auto& e : posting.entries) {
    auto& slot = per_account[e.account];
    if (__builtin_add_overflow(slot, e.amount_uzs, &slot) ||
        __builtin_add_overflow(sum, e.amount_uzs, &sum))
      throw UnbalancedPosting("ledger posting '" + posting.kind + "' overflows");
  }
  if (sum != 0)
    throw UnbalancedPosting("ledger posting '" + posting.kind + "' does not sum to zero");
  bool moves = false;
  for (const auto& [account, amount] : per_account)
    moves = moves || amount != 0;
  if (!moves)
    throw UnbalancedPosting("ledger posting '" + posting.kind + "' moves nothing");

  // Fixed once so the chain content, the posting row and the audit event carry the same id and
  // time.
  const std::string id = tulpor::auth::new_uuid();
  const std::string created_at = now_iso();
  std::vector<std::pair<std::string, std::int64_t>> lines;
  for (const auto& [account, amount] : per_account)
    if (amount != 0)
      lines.emplace_back(account, amount);
  // Wraps required fields to sit in the chain's column list beside the optional ones.
  const auto text = [](const std::string& v) { return std::optional<std::string>(v); };
  // The columns in the chain's order (docs/audit-chain.md), then the entries.
  const auto link = tulpor::audit::chain::append(
      c, posting.clinic_id,
      tulpor::audit::chain::posting_content(
          {text(id), text(posting.clinic_id), text(posting.register_), posting.shift_id,
           text(posting.kind), posting.method, posting.ref_type, posting.ref_id, posting.reason,
           posting.author_id, posting.author_name, text(created_at), posting.reverses_posting_id},
          lines));
  // The chain link is appended first because its sequence, previous hash and hash are stored in
  // this row.
  auto head = c.prepare(
      "INSERT INTO ledger_postings (id, clinic_id, register, shift_id, kind, method, ref_type, "
      "ref_id, reason, author_id, author_name, created_at, reverses_posting_id, chain_seq, "
      "chain_prev, chain_hash) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  head.bind(1, id).bind(2, posting.clinic_id).bind(3, posting.register_);
  head.bind_optional(4, posting.shift_id);
  head.bind(5, posting.kind);
  head.bind_optional(6, posting.method);
  head.bind_optional(7, posting.ref_type);
  head.bind_optional(8, posting.ref_id);
  head.bind_optional(9, posting.reason);
  head.bind_optional(10, posting.author_id);
  head.bind_optional(11, posting.author_name);
  head.bind(12, created_at);
  head.bind_optional(13, posting.reverses_posting_id);
  head.bind(14, link.seq).bind(15, link.prev).bind(16, link.hash);
  head.step();

  auto line = c.prepare(
      "INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs) "
      "VALUES (?1, ?2, ?3, ?4)");
  for (const auto& [account, amount] : per_account) {
    if (amount == 0)
      continue;
    // One prepared statement is reset and rebound per account; the map yields the rows in
    // account-name order.
    line.reset();
    line.bind(1, id).bind(2, posting.clinic_id).bind(3, account).bind(4, amount);
    line.step();
  }
  // Every money movement is in the audit log too, in the same transaction: whichever route booked
  // it, the log says who moved what.
  nlohmann::json entries = nlohmann::json::object();
  for (const auto& [account, amount] : per_account)
    if (amount != 0)
      entries[account] = amount;
  tulpor::audit::Event event;
  event.clinic_id = posting.clinic_id;
  event.actor.user_id = posting.author_id;
  event.actor.name = posting.author_name;
  event.action = "money." + posting.kind;
  // With no reference the posting itself is the audited resource; patient_id is set only when the
  // reference names a patient.
  event.resource_type = posting.ref_type.value_or("posting");
  event.resource_id = posting.ref_id ? *posting.ref_id : id;
  if (posting.ref_type && *posting.ref_type == "patient")
    event.patient_id = posting.ref_id;
  event.summary = posting.reason;
  event.after = {
      {"posting_id", id},
      {"register", posting.register_},
      {"method", posting.method ? nlohmann::json(*posting.method) : nullptr},
      {"reverses_posting_id",
       posting.reverses_posting_id ? nlohmann::json(*posting.reverses_posting_id) : nullptr},
      {"entries", std::move(entries)}};
  tulpor::audit::record(c, event);
  return id;
}

namespace {

// The reversal of a posting; `shift_override` set: booked to that shift instead of the original's.
std::optional<std::string> reverse_posting(
    tulpor::db::Connection& c, const std::string& clinic_id, const std::string& posting_id,
    const std::string& kind, const std::optional<std::optional<std::string>>& shift_override,
    const std::optional<std::string>& reason, const std::optional<std::string>& author_id,
    const std::optional<std::string>& author_name) {
  // The NOT EXISTS clause skips a posting that another posting already reverses, and the clinic
  // filter makes another clinic's id find nothing; both return nullopt without writing.
  auto head = c.prepare(
      "SELECT register, shift_id, method, ref_type, ref_id FROM ledger_postings p "
      "WHERE p.id = ?1 AND p.clinic_id = ?2 AND NOT EXISTS "
      "(SELECT 1 FROM ledger_postings r WHERE r.reverses_posting_id = p.id)");
  head.bind(1, posting_id).bind(2, clinic_id);
  if (!head.step())
    return std::nullopt;
  const auto nullable = [&](int col) {
    return head.column_is_null(col) ? std::nullopt : std::optional(head.column_text(col));
  };
  // An outer nullopt override keeps the original shift; a set override holding nullopt books the
  // reversal to no shift.
  Posting undo{.clinic_id = clinic_id,
               .register_ = head.column_text(0),
               .shift_id = shift_override ? *shift_override : nullable(1),
               .kind = kind,
               .method = nullable(2),
               .ref_type = nullable(3),
               .ref_id = nullable(4),
               .reason = reason,
               .author_id = author_id,
               .author_name = author_name,
               .reverses_posting_id = posting_id,
               .entries = {}};
  auto lines = c.prepare("SELECT account, amount_uzs FROM ledger_entries WHERE posting_id = ?1");
  lines.bind(1, posting_id);
  while (lines.step())
    undo.entries.push_back({lines.column_text(0), -lines.column_int(1)});
  return post(c, undo);
}

}  // namespace

std::optional<std::string> reverse(tulpor::db::Connection& c, const std::string& clinic_id,
                                   const std::string& posting_id, const std::string& kind,
                                   const std::optional<std::string>& reason,
                                   const std::optional<std::string>& author_id,
                                   const std::optional<std::string>& author_name) {
  return reverse_posting(c, clinic_id, posting_id, kind, std::nullopt, reason, author_id,
                         author_name);
}

std::optional<std::string> reverse_in_shift(tulpor::db::Connection& c, const std::string& clinic_id,
                                            const std::string& posting_id, const std::string& kind,
                                            const std::optional<std::string>& shift_id,
                                            const std::optional<std::string>& reason,
                                            const std::optional<std::string>& author_id,
                                            const std::optional<std::string>& author_name) {
  // Wrapped even when empty, so with no shift given the reversal is booked to no shift rather than
  // the original's.
  return reverse_posting(c, clinic_id, posting_id, kind, std::optional(shift_id), reason, author_id,
                         author_name);
}

std::int64_t balance(tulpor::db::Connection& c, const std::string& clinic_id,
                     const std::string& account) {
  // coalesce makes an account with no entries read as 0 instead of NULL.
  auto s = c.prepare(
      "SELECT coalesce(sum(amount_uzs), 0) FROM ledger_entries WHERE clinic_id = ?1 AND "
      "account = ?2");
  s.bind(1, clinic_id).bind(2, account);
  s.step();
  return s.column_int(0);
}

std::int64_t shift_balance(tulpor::db::Connection& c, const std::string& shift_id,
                           const std::string& account) {
  // Filtered by the posting's shift alone; entries of postings without a shift never count here.
  auto s = c.prepare(
      "SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e JOIN ledger_postings p ON "
      "p.id = e.posting_id WHERE p.shift_id = ?1 AND e.account = ?2");
  s.bind(1, shift_id).bind(2, account);
  s.step();
  return s.column_int(0);
}

}  // namespace tulpor::ledger
