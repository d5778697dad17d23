/*
 * Persists one checkout as rows. insert_transaction writes the transaction header, with its status
 * taken from payment_status, then one item row per priced line and one row per payment leg, all on
 * the caller's connection.
 */
#include "api/reception/transaction_store.h"

#include "db/connection.h"

namespace tulpor::api::reception {

std::string payment_status(std::int64_t paid_uzs, std::int64_t debt_uzs) {
  // No debt means paid even when nothing was paid, as for a zero total. Otherwise a 100000 total
  // with 40000 paid and 60000 owed gives "partial", and 0 paid gives "debt".
  if (debt_uzs == 0)
    return "paid";
  return paid_uzs == 0 ? "debt" : "partial";
}

void insert_transaction(tulpor::db::Connection& c, const NewTransaction& t,
                        const std::vector<PricedLine>& lines, const std::vector<PaymentLeg>& legs) {
  auto s = c.prepare(
      "INSERT INTO transactions (id, clinic_id, register, shift_id, patient_id, appointment_id, "
      "doctor_id, kind, payment_method, total_uzs, paid_uzs, debt_uzs, status, notes, "
      "provider_reference, ticket_no, posting_id, cashier_id, cashier_name, created_at, "
      "discount_uzs, discount_reason, discount_by, discount_by_name) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, 'payment', ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
      "?18, ?19, ?20, ?21, ?22, ?23)");
  s.bind(1, t.id).bind(2, t.clinic_id).bind(3, t.register_);
  s.bind_optional(4, t.shift_id);
  s.bind(5, t.patient_id);
  s.bind_optional(6, t.appointment_id);
  s.bind_optional(7, t.doctor_id);
  s.bind(8, t.payment_method).bind(9, t.total_uzs).bind(10, t.paid_uzs).bind(11, t.debt_uzs);
  s.bind(12, payment_status(t.paid_uzs, t.debt_uzs));
  s.bind_optional(13, t.notes);
  s.bind_optional(14, t.provider_reference);
  s.bind_optional(15, t.ticket_no);
  s.bind_optional(16, t.posting_id);
  s.bind_optional(17, t.cashier_id);
  s.bind_optional(18, t.cashier_name);
  s.bind(19, t.created_at).bind(20, t.discount_uzs);
  s.bind_optional(21, t.discount_reason);
  s.bind_optional(22, t.discount_by);
  s.bind_optional(23, t.discount_by_name);
  s.step();

  // Lines are numbered from 1 in the cart's order, and readers of transaction_items sort on that
  // position.
  auto item = c.prepare(
      "INSERT INTO transaction_items (transaction_id, clinic_id, position, service_id, "
      "service_name_snapshot, quantity, unit_price_uzs, discount_uzs, final_amount_uzs) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  std::int64_t position = 0;
  for (const auto& line : lines) {
    // Each statement is prepared once and reset before every row so that it can be bound and
    // stepped again.
    item.reset();
    item.bind(1, t.id).bind(2, t.clinic_id).bind(3, ++position).bind(4, line.service_id);
    item.bind(5, line.name).bind(6, line.quantity).bind(7, line.unit_price_uzs);
    item.bind(8, line.discount_uzs).bind(9, line.amount_uzs);
    item.step();
  }

  auto leg = c.prepare(
      "INSERT INTO transaction_payments (transaction_id, clinic_id, method, amount_uzs) VALUES "
      "(?1, ?2, ?3, ?4)");
  // An empty leg list writes no payment rows.
  for (const auto& l : legs) {
    leg.reset();
    leg.bind(1, t.id).bind(2, t.clinic_id).bind(3, l.method).bind(4, l.amount_uzs);
    leg.step();
  }
}

}  // namespace tulpor::api::reception
