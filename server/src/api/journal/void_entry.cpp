/*
 * Handles cancelling a journal entry. The body is validated and the journal PIN checked and
 * recorded in its own committed write before anything else. Then either an unpaid visit is
 * cancelled in one transaction together with its audit record, or the expense is passed to the
 * cash desk's void_expense under its own id. Any other source is refused before the PIN is
 * checked.
 */
#include "api/journal/void_entry.h"

#include "api/body_fields.h"
#include "api/cashier/handlers.h"
#include "api/journal/pin.h"
#include "api/middleware.h"
#include "audit/audit.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::journal {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The first read supplies the 404, the paid-visit 409, and the patient and status used in the
// audit record.
Response cancel_visit(tulpor::db::Database& db, const tulpor::auth::Principal& who,
                      const std::string& id) {
  const std::string clinic = *who.clinic_id;
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    auto cur = c.prepare(
        "SELECT status, patient_id, transaction_id FROM appointments WHERE clinic_id = ?1 AND "
        "id = ?2");
    cur.bind(1, clinic).bind(2, id);
    if (!cur.step())
      throw ApiError(404, "NOT_FOUND", "Yozuv topilmadi");
    const std::string status = cur.column_text(0);
    const std::string patient = cur.column_text(1);
    if (!cur.column_is_null(2))
      throw ApiError(409, "VISIT_PAID",
                     "Bu qabul to'langan: to'lovni jurnalda tahrirlang yoki Savatchaga o'chiring");
    const std::string now = tulpor::auth::iso_now();
    // The guard is in the statement: two desks cancelling at once cannot both succeed.
    auto s = c.prepare(
        "UPDATE appointments SET status = 'canceled', canceled_at = ?3, updated_at = ?3 WHERE "
        "clinic_id = ?1 AND id = ?2 AND transaction_id IS NULL AND status NOT IN ('canceled', "
        "'no_show')");
    s.bind(1, clinic).bind(2, id).bind(3, now);
    s.step();
    // Zero changed rows means the visit is already cancelled or a no-show, or became paid after
    // the read.
    if (c.changes() != 1)
      throw ApiError(409, "ALREADY_VOID", "Bu yozuv allaqachon bekor qilingan");
    // The audit record is written inside the same transaction, so the cancellation and its record
    // commit together.
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "appointment.canceled",
                              .resource_type = "appointment",
                              .resource_id = id,
                              .patient_id = patient,
                              .summary = "Qabul jurnaldan bekor qilindi",
                              .before = {{"status", status}},
                              .after = {{"status", "canceled"}},
                              .metadata = {{"via", "journal.void"}}});
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

// ref_id may be the expense's posting id or its own id. The lookup is a separate read, and the
// void itself happens in cashier::void_expense.
Response void_expense_posting(tulpor::db::Database& db, RequestContext& ctx,
                              const std::string& posting_id) {
  const auto& who = principal(ctx);
  // The expense's own right, as on the cash desk.
  if (!who.can("cashier.close_shift"))
    throw ApiError::forbidden();
  const auto expense = db.read([&](tulpor::db::Connection& c) -> std::optional<std::string> {
    auto s = c.prepare(
        "SELECT id FROM cash_expenses WHERE clinic_id = ?1 AND (posting_id = ?2 OR id = ?2)");
    s.bind(1, *who.clinic_id).bind(2, posting_id);
    return s.step() ? std::optional(s.column_text(0)) : std::nullopt;
  });
  if (!expense)
    throw ApiError(404, "NOT_FOUND", "Yozuv topilmadi");
  // A copy of the request whose only path parameter is the expense id, in the form void_expense
  // reads it.
  RequestContext inner = ctx;
  inner.params = {{"id", *expense}};
  return cashier::void_expense(db, inner);
}

}  // namespace

Response void_entry(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  BodyFields body(ctx.body);
  // source, ref_id and pin are all checked before done(), so one request reports all its bad
  // fields together.
  const auto source = body.text("source", {.required = true, .min = 1, .max = 40});
  const auto ref_id = body.text("ref_id", {.required = true, .min = 1, .max = 100});
  const auto pin = pin_field(body);
  if (source && *source != "appointment" && *source != "expense")
    body.fail("source",
              "Bu yozuvni jurnaldan bekor qilib bo'lmaydi: to'lovni tahrirlang yoki Savatchaga "
              "o'chiring");
  body.done();
  require_journal_pin(db, *who.clinic_id, *pin);
  if (*source == "appointment")
    return cancel_visit(db, who, *ref_id);
  return void_expense_posting(db, ctx, *ref_id);
}

}  // namespace tulpor::api::journal
