// Money taken in outside the reception checkout: debt payments, manual corrections, and the
// patients who owe (patient_debt accounts with a positive balance).
#include <array>

#include "api/cashier/cash_desk.h"
#include "api/cashier/handlers.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/money/fields.h"
#include "api/money/roles.h"
#include "api/patients/protected_fields.h"
#include "api/request_params.h"
#include "api/shifts/shift_record.h"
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

// The account that receives money paid by `method`: the register's drawer for cash, the
// provider's clearing account otherwise.
std::string receiving_account(const std::string& method, const std::string& register_) {
  // Cash goes to the drawer account of the given register; any other method goes to that
  // provider's clearing account.
  return method == "cash" ? tulpor::ledger::drawer(register_) : tulpor::ledger::provider(method);
}

// Patients of the clinic with a debt, largest first.
json debtor_rows(tulpor::db::Connection& c, const std::string& clinic, std::int64_t limit,
                 bool dashboard) {
  // kDebtsCte supplies the debts rows with pid and debt. The join keeps only this clinic's
  // patients, and rows are sorted by debt, largest first, then by name, up to the caller's limit.
  auto s = c.prepare(
      std::string(kDebtsCte) +
      "SELECT p.id, p.full_name, p.phone, p.dob, d.debt FROM debts d JOIN patients p ON p.id = "
      "d.pid AND p.clinic_id = ?1 ORDER BY d.debt DESC, p.full_name LIMIT ?2");
  s.bind(1, clinic).bind(2, limit);
  json out = json::array();
  const auto text = [&](int col) {
    return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
  };
  while (s.step()) {
    // Dashboard rows name the id patient_id and leave out dob; list rows name it id and add dob.
    json row = {{dashboard ? "patient_id" : "id", s.column_text(0)},
                {"full_name", s.column_text(1)},
                {"phone", text(2)},
                {"debt_uzs", s.column_int(4)}};
    if (!dashboard)
      row["dob"] = text(3);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

// Takes a payment from a patient. It first pays off the patient's current debt and puts any
// remainder into the deposit, and returns 201 with both new balances.
Response debt_payment(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const auto patient = body.text("patient_id", {.required = true, .max = text_limits::kCode});
  const auto amount = money::amount(body, "amount_uzs", {.required = true, .min = 1});
  const auto method = money::choice(body, "payment_method", kPayMethods, true);
  const auto notes = body.text("notes", {.max = text_limits::kNote, .lines = true});
  const auto reg = money::choice(body, "register", {"reception", "inpatient"}, false);
  body.done();
  const std::string register_ = reg ? *reg : money::register_of_query(ctx.query.get("register"));

  const json result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    if (!patient_exists(c, clinic, *patient))
      throw patient_not_found();
    const auto shift = shifts::open_shift(c, clinic, register_);
    // Only cash needs an open shift; other methods are booked with a null shift_id.
    if (!shift && *method == "cash")
      throw no_open_shift();
    const std::string debt_account = tulpor::ledger::patient_debt(*patient);
    const std::int64_t debt =
        std::max<std::int64_t>(0, tulpor::ledger::balance(c, clinic, debt_account));
    // For example, with a debt of 30000 and a payment of 50000, to_debt is 30000. The entries are
    // then receiving +50000, debt -30000 and deposit -20000, summing to zero. A payment of 10000
    // would clear 10000 of the debt and put 0 into the deposit.
    const std::int64_t to_debt = std::min(debt, *amount);
    const auto author = money::author_of(c, who);
    const std::string id = tulpor::ledger::post(
        c, {.clinic_id = clinic,
            .register_ = register_,
            .shift_id = shift ? std::optional(shift->id) : std::nullopt,
            .kind = std::string(tulpor::ledger::kPayment),
            .method = *method,
            .ref_type = "patient",
            .ref_id = *patient,
            .reason = notes,
            .author_id = author.id,
            .author_name = author.name,
            .reverses_posting_id = std::nullopt,
            .entries = {{receiving_account(*method, register_), *amount},
                        {debt_account, -to_debt},
                        {tulpor::ledger::patient_deposit(*patient), -(*amount - to_debt)}}});
    // These balances are read after the posting, inside the same transaction, so they already
    // include it. The deposit is negated to show the amount held.
    json out = {{"id", id},
                {"transaction_id", id},
                {"amount_uzs", *amount},
                {"debt_uzs", tulpor::ledger::balance(c, clinic, debt_account)},
                {"deposit_uzs",
                 -tulpor::ledger::balance(c, clinic, tulpor::ledger::patient_deposit(*patient))}};
    tx.commit();
    return out;
  });
  return Response::json(result, 201);
}

// Lets an administrative role book a signed, non-zero correction. It either moves money between an
// account and corrections, or raises or lowers a patient's deposit against corrections.
Response adjustment(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  money::require_administrative(who.role);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const auto type =
      money::choice(body, "type", {"cash_correction", "patient_balance_correction"}, true);
  const auto amount =
      money::amount(body, "amount_uzs", {.required = true, .min = -money::kMaxAmountUzs});
  if (amount && *amount == 0)
    body.fail("amount_uzs", "0 bo'lmasligi kerak");
  const auto method = money::choice(body, "payment_method", kPayMethods, true);
  const auto reason =
      body.text("reason", {.required = true, .min = 10, .max = text_limits::kNote, .lines = true});
  const auto reg = money::choice(body, "register", {"reception", "inpatient"}, false);
  // A patient balance correction names its patient; null, "" and blanks are no patient.
  const bool for_patient = type == "patient_balance_correction";
  const auto patient = body.text("patient_id", {.max = text_limits::kCode});
  // The "patient required" message is added only when patient_id has not already failed, so that
  // field never carries two errors.
  if (for_patient && !patient && !body.failed("patient_id"))
    body.fail("patient_id", "Bemor balansi tuzatishi uchun bemor tanlanishi kerak");
  body.done();
  const std::string register_ = reg ? *reg : money::register_of_query(ctx.query.get("register"));

  const std::string id = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // A named patient must exist for either type, and a cash_correction also keeps the patient as
    // its ref_id.
    if (patient && !patient_exists(c, clinic, *patient))
      throw patient_not_found();
    // Money taken out of the drawer or out of a patient's deposit needs the open shift's PIN.
    const bool takes_out = *amount < 0 && (*type == "patient_balance_correction" ||
                                           (*type == "cash_correction" && *method == "cash"));
    // Money going out has to pass guarded_shift; anything else only picks up the open shift, if
    // there is one.
    const auto shift = takes_out ? std::optional(guarded_shift(c, who, register_, "adjustment"))
                                 : shifts::open_shift(c, clinic, register_);
    tulpor::ledger::Posting p{.clinic_id = clinic,
                              .register_ = register_,
                              .shift_id = shift ? std::optional(shift->id) : std::nullopt,
                              .kind = std::string(tulpor::ledger::kAdjustment),
                              .method = *method,
                              .ref_type = *type,
                              .ref_id = patient,
                              .reason = reason,
                              .author_id = std::nullopt,
                              .author_name = std::nullopt,
                              .reverses_posting_id = std::nullopt,
                              .entries = {}};
    // A cash correction books +amount to the receiving account and -amount to corrections. Only
    // the cash method refuses to run without an open shift.
    if (*type == "cash_correction") {
      if (*method == "cash" && !shift)
        throw no_open_shift();
      p.entries = {{receiving_account(*method, register_), *amount},
                   {std::string(tulpor::ledger::kCorrections), -*amount}};
    } else {
      // + raises the patient's deposit (the clinic holds more for them).
      p.entries = {{tulpor::ledger::patient_deposit(*patient), -*amount},
                   {std::string(tulpor::ledger::kCorrections), *amount}};
    }
    // The author is filled in only after the entries are chosen and just before the posting is
    // booked.
    const auto author = money::author_of(c, who);
    p.author_id = author.id;
    p.author_name = author.name;
    std::string posted = tulpor::ledger::post(c, p);
    tx.commit();
    return posted;
  });
  return Response::json(
      {{"ok", true}, {"transaction_id", id}, {"amount_uzs", *amount}, {"type", *type}}, 201);
}

Response debtors(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  // Debtors and top_debtors share debtor_rows and differ only in their limit bounds and in the row
  // shape.
  const std::int64_t limit = query_count(ctx, "limit", 500, 2000);
  return db.read([&](tulpor::db::Connection& c) {
    json rows = debtor_rows(c, clinic, limit, false);
    // A caller without access to protected fields gets each row passed through
    // hide_protected_fields.
    if (!patients::sees_protected_fields(who))
      for (auto& row : rows)
        patients::hide_protected_fields(row);
    return Response::json(rows);
  });
}

Response top_debtors(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  // The dashboard list uses smaller limit bounds and rows keyed by patient_id.
  const std::int64_t limit = query_count(ctx, "limit", 5, 100);
  return db.read([&](tulpor::db::Connection& c) {
    json rows = debtor_rows(c, clinic, limit, true);
    if (!patients::sees_protected_fields(who))
      for (auto& row : rows)
        patients::hide_protected_fields(row);
    return Response::json(rows);
  });
}

}  // namespace tulpor::api::cashier
