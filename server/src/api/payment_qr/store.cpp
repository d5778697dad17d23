/*
 * Reads and writes rows of payment_qr_invoices. Every lookup selects kColumns and decodes through
 * read_row, so one Invoice shape comes back from each finder. Each state change is one UPDATE
 * guarded by status = 'pending', so of two racing changes only the first moves the row. Each then
 * reloads the row into the caller's Invoice, so the caller answers what is stored rather than what
 * it asked for. The functions return whether this call changed the row.
 */
#include "api/payment_qr/store.h"

#include "auth/service.h"
#include "db/connection.h"

namespace tulpor::api::payment_qr {

namespace {

// Column order must match the indexes in read_row; the trailing space lets a WHERE clause be
// appended directly.
constexpr const char* kColumns =
    "SELECT id, clinic_id, provider, flow, status, amount_uzs, patient_id, shift_id, "
    "transaction_id, idempotency_key, qr_payload, deep_link, provider_invoice_id, gateway, "
    "pass_code, pass_attempts, expires_at, paid_at, used_transaction_id, created_by, created_at, "
    "updated_at FROM payment_qr_invoices ";

std::optional<std::string> optional_text(const tulpor::db::Statement& s, int col) {
  if (s.column_is_null(col))
    return std::nullopt;
  return s.column_text(col);
}

// Reads columns by position in kColumns order; nullable columns become std::optional through
// optional_text.
Invoice read_row(const tulpor::db::Statement& s) {
  Invoice out;
  out.id = s.column_text(0);
  out.clinic_id = s.column_text(1);
  out.provider = s.column_text(2);
  out.flow = s.column_text(3);
  out.status = s.column_text(4);
  out.amount_uzs = s.column_int(5);
  out.patient_id = optional_text(s, 6);
  out.shift_id = optional_text(s, 7);
  out.transaction_id = optional_text(s, 8);
  out.idempotency_key = optional_text(s, 9);
  out.qr_payload = optional_text(s, 10);
  out.deep_link = optional_text(s, 11);
  out.provider_invoice_id = optional_text(s, 12);
  out.gateway = s.column_text(13);
  out.pass_code = optional_text(s, 14);
  out.pass_attempts = s.column_int(15);
  // A NULL expiry becomes an empty string, which is_due treats as never expiring.
  out.expires_at = s.column_is_null(16) ? std::string() : s.column_text(16);
  out.paid_at = optional_text(s, 17);
  out.used_transaction_id = optional_text(s, 18);
  out.created_by = optional_text(s, 19);
  out.created_at = s.column_text(20);
  out.updated_at = s.column_text(21);
  return out;
}

// Only the first row is read; no row gives nullopt.
std::optional<Invoice> first(tulpor::db::Statement& s) {
  if (!s.step())
    return std::nullopt;
  return read_row(s);
}

// If the row cannot be found again, the caller's Invoice is left as it was.
void reload(tulpor::db::Connection& c, Invoice& invoice) {
  if (auto fresh = find_invoice(c, invoice.clinic_id, invoice.id))
    invoice = std::move(*fresh);
}

}  // namespace

std::optional<Invoice> find_invoice(tulpor::db::Connection& c, const std::string& clinic_id,
                                    const std::string& id) {
  auto s = c.prepare(std::string(kColumns) + "WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  return first(s);
}

// Matches the id alone, across all clinics.
std::optional<Invoice> find_invoice_by_id(tulpor::db::Connection& c, const std::string& id) {
  auto s = c.prepare(std::string(kColumns) + "WHERE id = ?1");
  s.bind(1, id);
  return first(s);
}

// Keys are scoped per clinic: the same key in two clinics finds two different invoices.
std::optional<Invoice> find_by_idempotency_key(tulpor::db::Connection& c,
                                               const std::string& clinic_id,
                                               const std::string& key) {
  auto s = c.prepare(std::string(kColumns) + "WHERE clinic_id = ?1 AND idempotency_key = ?2");
  s.bind(1, clinic_id).bind(2, key);
  return first(s);
}

// Status is always inserted as 'pending' and pass_attempts as 0, whatever v holds; paid_at and
// used_transaction_id are not set. ?17 fills both created_at and updated_at.
void insert_invoice(tulpor::db::Connection& c, const Invoice& v) {
  auto s = c.prepare(
      "INSERT INTO payment_qr_invoices (id, clinic_id, provider, flow, status, amount_uzs, "
      "patient_id, shift_id, transaction_id, idempotency_key, qr_payload, deep_link, "
      "provider_invoice_id, gateway, pass_code, pass_attempts, expires_at, created_by, "
      "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'pending', ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
      "?12, ?13, ?14, 0, ?15, ?16, ?17, ?17)");
  s.bind(1, v.id).bind(2, v.clinic_id).bind(3, v.provider).bind(4, v.flow).bind(5, v.amount_uzs);
  s.bind_optional(6, v.patient_id);
  s.bind_optional(7, v.shift_id);
  s.bind_optional(8, v.transaction_id);
  s.bind_optional(9, v.idempotency_key);
  s.bind_optional(10, v.qr_payload);
  s.bind_optional(11, v.deep_link);
  s.bind_optional(12, v.provider_invoice_id);
  s.bind(13, v.gateway);
  s.bind_optional(14, v.pass_code);
  s.bind(15, v.expires_at);
  s.bind_optional(16, v.created_by);
  s.bind(17, v.created_at);
  s.step();
}

// Equal moments count as due, since the comparison is <=.
bool is_due(const Invoice& invoice, const std::string& now_iso) {
  // Both moments are ISO UTC text of one fixed width, so text order is time order.
  // An invoice without an expiry (none is made so here) never expires.
  return invoice.status == "pending" && !invoice.expires_at.empty() &&
         invoice.expires_at <= now_iso;
}

// The UPDATE checks pending status and expiry again, so a change made by another writer since the
// read wins. It returns true only when this call expired the row, and reloads the row either way.
bool expire_if_due(tulpor::db::Connection& c, Invoice& invoice) {
  const std::string now = tulpor::auth::iso_now();
  if (!is_due(invoice, now))
    return false;
  auto s = c.prepare(
      "UPDATE payment_qr_invoices SET status = 'expired', updated_at = ?3 "
      "WHERE clinic_id = ?1 AND id = ?2 AND status = 'pending' AND expires_at <= ?3");
  s.bind(1, invoice.clinic_id).bind(2, invoice.id).bind(3, now);
  s.step();
  // changes() counts rows touched by the last statement; 0 means the guard did not match.
  const bool changed = c.changes() == 1;
  reload(c, invoice);
  return changed;
}

// Moves a pending invoice to the outcome's status, setting paid_at only on success. Any outcome,
// not only success, needs an expiry still in the future.
bool settle(tulpor::db::Connection& c, Invoice& invoice, Outcome outcome) {
  const std::string now = tulpor::auth::iso_now();
  const char* status = outcome == Outcome::Succeeded ? "succeeded"
                       : outcome == Outcome::Failed  ? "failed"
                                                     : "canceled";
  // A success must also land before the expiry: the page may have been open past it.
  auto s = c.prepare(
      "UPDATE payment_qr_invoices SET status = ?3, updated_at = ?4, "
      "paid_at = CASE WHEN ?3 = 'succeeded' THEN ?4 ELSE paid_at END "
      "WHERE clinic_id = ?1 AND id = ?2 AND status = 'pending' "
      "AND (expires_at IS NULL OR expires_at > ?4)");
  s.bind(1, invoice.clinic_id).bind(2, invoice.id).bind(3, status).bind(4, now);
  s.step();
  const bool changed = c.changes() == 1;
  // When nothing changed because the time ran out, the row is expired now, so a late confirmation
  // leaves it expired rather than pending.
  if (!changed)
    expire_if_due(c, invoice);
  reload(c, invoice);
  return changed;
}

// Adds one wrong attempt and fails the invoice in the same UPDATE when the new count reaches
// kMaxPassAttempts. With the limit 5, a fourth wrong code leaves it pending with 1 attempt left,
// and the fifth fails it. SQL evaluates pass_attempts + 1 in both SET clauses from the old value,
// so they agree.
bool count_wrong_pass(tulpor::db::Connection& c, Invoice& invoice) {
  const std::string now = tulpor::auth::iso_now();
  auto s = c.prepare(
      "UPDATE payment_qr_invoices SET pass_attempts = pass_attempts + 1, updated_at = ?3, "
      "status = CASE WHEN pass_attempts + 1 >= ?4 THEN 'failed' ELSE status END "
      "WHERE clinic_id = ?1 AND id = ?2 AND status = 'pending'");
  // ?4 carries the limit, so the check against it happens in the database in the same statement.
  s.bind(1, invoice.clinic_id).bind(2, invoice.id).bind(3, now).bind(4, kMaxPassAttempts);
  s.step();
  const bool changed = c.changes() == 1;
  reload(c, invoice);
  return changed;
}

}  // namespace tulpor::api::payment_qr
