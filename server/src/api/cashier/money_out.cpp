// Money going out of the drawer, the safe or a patient's deposit: refunds, deposit payouts and
// the cancellation of a payment. Each runs past guarded_shift (an open shift and a fresh PIN
// pass of the caller's session) and books one posting in the same transaction.
#include "api/cashier/cash_desk.h"
#include "api/cashier/handlers.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/money/fields.h"
#include "api/money/roles.h"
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

// The body fields shared by refund and deposit_withdraw.
struct Payout {
  std::string patient_id;
  std::int64_t amount_uzs = 0;
  std::string method;
  std::optional<std::string> reason;
  std::string source;
  std::string register_;
};

// Reads the payout fields, with reason required only when the caller asks for it. The value_or
// fallbacks fill the struct even for fields that failed, because the caller's body.done() runs
// afterwards.
Payout read_payout(BodyFields& body, const RequestContext& ctx, bool reason_required) {
  Payout out;
  const auto patient = body.text("patient_id", {.required = true, .max = text_limits::kCode});
  const auto amount = money::amount(body, "amount_uzs", {.required = true, .min = 1});
  const auto method = money::choice(body, "payment_method", kPayMethods, true);
  out.reason =
      body.text("reason", {.required = reason_required, .max = text_limits::kNote, .lines = true});
  const auto source = money::choice(body, "source", {"cash_drawer", "safe"}, false);
  const auto reg = money::choice(body, "register", {"reception", "inpatient"}, false);
  out.patient_id = patient.value_or("");
  out.amount_uzs = amount.value_or(0);
  out.method = method.value_or("");
  // Money comes from the drawer unless the body says safe; a register in the body takes precedence
  // over the query parameter.
  out.source = source.value_or("cash_drawer");
  out.register_ = reg ? *reg : money::register_of_query(ctx.query.get("register"));
  return out;
}

}  // namespace

// Pays a patient back by undoing revenue. It books +amount on revenue and -amount on the account
// that paying_account picks, optionally tied to one of the patient's transactions.
Response refund(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const Payout pay = read_payout(body, ctx, true);
  const auto refund_of = body.text("refund_of_transaction_id", {.max = text_limits::kCode});
  body.done();

  const json result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    if (!patient_exists(c, clinic, pay.patient_id))
      throw patient_not_found();
    // A referenced transaction has to belong both to this clinic and to the same patient.
    if (refund_of) {
      auto t = c.prepare(
          "SELECT 1 FROM transactions WHERE clinic_id = ?1 AND id = ?2 AND patient_id = ?3");
      t.bind(1, clinic).bind(2, *refund_of).bind(3, pay.patient_id);
      if (!t.step())
        throw ApiError::validation(
            {{"refund_of_transaction_id", {"Bu bemorning bunday to'lovi yo'q"}}});
    }
    // The PIN and shift guard runs only after the patient and the reference have been checked.
    const auto shift = guarded_shift(c, who, pay.register_, "refund");
    const auto author = money::author_of(c, who);
    // With a reference, the posting points at that transaction instead of at the patient.
    const std::string id = tulpor::ledger::post(
        c, {.clinic_id = clinic,
            .register_ = pay.register_,
            .shift_id = shift.id,
            .kind = std::string(tulpor::ledger::kRefund),
            .method = pay.method,
            .ref_type = refund_of ? "refund_of_transaction" : "patient",
            .ref_id = refund_of ? *refund_of : pay.patient_id,
            .reason = pay.reason,
            .author_id = author.id,
            .author_name = author.name,
            .reverses_posting_id = std::nullopt,
            .entries = {{std::string(tulpor::ledger::kRevenue), pay.amount_uzs},
                        {paying_account(pay.source, pay.method, pay.register_), -pay.amount_uzs}}});
    tx.commit();
    return json{{"id", id}, {"transaction_id", id}, {"amount_uzs", pay.amount_uzs}};
  });
  return Response::json(result, 201);
}

// Pays out part of a patient's deposit, never more than the clinic holds for them, and returns the
// deposit left afterwards.
Response deposit_withdraw(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const Payout pay = read_payout(body, ctx, false);
  body.done();

  const json result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    if (!patient_exists(c, clinic, pay.patient_id))
      throw patient_not_found();
    const std::string deposit_account = tulpor::ledger::patient_deposit(pay.patient_id);
    // held is the negated deposit balance. When held is negative, the error message shows 0 as the
    // maximum.
    const std::int64_t held = -tulpor::ledger::balance(c, clinic, deposit_account);
    if (pay.amount_uzs > held)
      throw ApiError::validation({{"amount_uzs",
                                   {"Balansdan oshib ketdi (maks " +
                                    std::to_string(std::max<std::int64_t>(0, held)) + " so'm)"}}},
                                 "Bemor depozitida buncha pul yo'q");
    // The guard runs after the balance check, so a request for more than the deposit holds fails
    // before any PIN check.
    const auto shift = guarded_shift(c, who, pay.register_, "deposit_withdraw");
    const auto author = money::author_of(c, who);
    // +amount on the deposit account lowers what is held. For example, a balance of -80000 becomes
    // -50000 after paying out 30000, so left is 50000.
    const std::string id = tulpor::ledger::post(
        c, {.clinic_id = clinic,
            .register_ = pay.register_,
            .shift_id = shift.id,
            .kind = std::string(tulpor::ledger::kDepositWithdrawal),
            .method = pay.method,
            .ref_type = "patient",
            .ref_id = pay.patient_id,
            .reason = pay.reason,
            .author_id = author.id,
            .author_name = author.name,
            .reverses_posting_id = std::nullopt,
            .entries = {{deposit_account, pay.amount_uzs},
                        {paying_account(pay.source, pay.method, pay.register_), -pay.amount_uzs}}});
    const std::int64_t left = -tulpor::ledger::balance(c, clinic, deposit_account);
    tx.commit();
    return json{{"id", id}, {"transaction_id", id}, {"new_balance_uzs", left}};
  });
  return Response::json(result, 201);
}

// Cancels a payment or deposit posting by booking its exact reversal in the current shift. A
// checkout also gets its transactions row flagged. The response reports the amount voided.
Response void_transaction(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  money::require_administrative(who.role);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  BodyFields body(ctx.body);
  const auto reason =
      body.text("reason", {.required = true, .min = 3, .max = text_limits::kNote, .lines = true});
  body.done();

  const json result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // A checkout is named by its transaction; any other payment by its posting.
    auto find = c.prepare(
        "SELECT p.id, p.register, p.kind, (SELECT count(*) FROM transactions t WHERE t.id = ?2 "
        "AND t.clinic_id = ?1) FROM ledger_postings p WHERE p.clinic_id = ?1 AND "
        "p.reverses_posting_id IS NULL AND ((p.ref_type = 'transaction' AND p.ref_id = ?2) OR "
        "p.id = ?2) ORDER BY p.created_at DESC LIMIT 1");
    find.bind(1, clinic).bind(2, id);
    if (!find.step())
      throw ApiError(404, "NOT_FOUND", "To'lov topilmadi");
    const std::string posting = find.column_text(0);
    const std::string register_ = find.column_text(1);
    const std::string kind = find.column_text(2);
    const bool is_checkout = find.column_int(3) > 0;
    // Only payment and deposit postings can be voided; any other kind gets a 409.
    if (kind != tulpor::ledger::kPayment && kind != tulpor::ledger::kDeposit)
      throw ApiError(409, "NOT_VOIDABLE", "Faqat to'lovni bekor qilish mumkin");
    // A posting that already has a reversal gets a 409 and is not reversed a second time.
    auto voided = c.prepare("SELECT 1 FROM ledger_postings WHERE reverses_posting_id = ?1");
    voided.bind(1, posting);
    if (voided.step())
      throw ApiError(409, "ALREADY_VOID", "To'lov allaqachon bekor qilingan");
    const auto shift = guarded_shift(c, who, register_, "void");

    // paid sums the drawer, provider and patient_debt entries, so a checkout's voided amount
    // includes its debt leg. The ESCAPE makes the underscore in patient_debt match literally.
    auto paid = c.prepare(
        "SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e JOIN ledger_postings p ON "
        "p.id = e.posting_id WHERE e.posting_id = ?1 AND (e.account = 'drawer:' || p.register "
        "OR e.account LIKE 'provider:%' OR e.account LIKE 'patient\\_debt:%' ESCAPE '\\')");
    paid.bind(1, posting);
    paid.step();
    std::int64_t amount = paid.column_int(0);
    const auto author = money::author_of(c, who);
    // The exact reversal, in today's shift: the debt comes back (or goes, for a checkout's own
    // debt), the money leaves the drawer or the provider, the revenue is undone.
    tulpor::ledger::reverse_in_shift(c, clinic, posting, std::string(tulpor::ledger::kVoid),
                                     shift.id, reason, author.id, author.name);
    // Only a checkout has a transactions row to mark as void, with the reason, the time and the
    // user.
    if (is_checkout) {
      auto t = c.prepare(
          "UPDATE transactions SET is_void = 1, void_reason = ?3, voided_at = ?4, voided_by = ?5 "
          "WHERE clinic_id = ?1 AND id = ?2");
      t.bind(1, clinic).bind(2, id).bind(3, *reason).bind(4, tulpor::ledger::now_iso());
      t.bind(5, who.user_id);
      t.step();
    } else {
      // A debt payment: the money taken, not the debt it paid.
      auto taken = c.prepare(
          "SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_entries e JOIN ledger_postings p "
          "ON p.id = e.posting_id WHERE e.posting_id = ?1 AND (e.account = 'drawer:' || "
          "p.register OR e.account LIKE 'provider:%')");
      // This sum leaves the debt leg out. For a debt payment of drawer +50000, debt -30000 and
      // deposit -20000, paid would be 20000 but taken is 50000.
      taken.bind(1, posting);
      taken.step();
      amount = taken.column_int(0);
    }
    tx.commit();
    return json{{"ok", true}, {"transaction_id", id}, {"voided_amount_uzs", amount}};
  });
  return Response::json(result);
}

}  // namespace tulpor::api::cashier
