/*
 * Checks and consumes a paid QR invoice for a checkout. check_qr_invoice refuses an invoice that
 * cannot pay, and mark_qr_invoice_used later claims it for the new transaction; both refuse
 * through refused with the same 409 code.
 */
#include "api/reception/qr_payment.h"

#include "db/connection.h"
#include "http/error.h"

namespace tulpor::api::reception {

namespace {

using tulpor::http::ApiError;

ApiError refused(std::string message) {
  return ApiError(409, "QR_PAYMENT_INVALID", std::move(message));
}

}  // namespace

void check_qr_invoice(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& invoice_id, const std::string& method,
                      std::int64_t paid_uzs) {
  if (method != "click" && method != "payme")
    throw refused("QR to‘lov faqat Click yoki Payme usulida qabul qilinadi");
  auto s = c.prepare(
      "SELECT provider, status, amount_uzs, used_transaction_id FROM payment_qr_invoices "
      "WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, invoice_id);
  if (!s.step())
    throw refused("QR to‘lov topilmadi");
  // The checks run in a fixed order, so the first failing one decides the message: status, then
  // provider against method, then the exact amount, then earlier use.
  if (s.column_text(1) != "succeeded")
    throw refused("QR to‘lov hali tasdiqlanmagan");
  if (s.column_text(0) != method)
    throw refused("QR to‘lov boshqa to‘lov tizimi orqali qilingan");
  if (s.column_int(2) != paid_uzs)
    throw refused("QR to‘lov summasi to‘langan summaga mos emas");
  if (!s.column_is_null(3))
    throw refused("Bu QR to‘lov allaqachon boshqa qabulga ishlatilgan");
}

void mark_qr_invoice_used(tulpor::db::Connection& c, const std::string& clinic_id,
                          const std::string& invoice_id, const std::string& transaction_id) {
  auto s = c.prepare(
      "UPDATE payment_qr_invoices SET used_transaction_id = ?3 WHERE clinic_id = ?1 AND id = ?2 "
      "AND used_transaction_id IS NULL");
  s.bind(1, clinic_id).bind(2, invoice_id).bind(3, transaction_id);
  s.step();
  // The update matches only an unused invoice, so when another checkout claimed it first no row
  // changes and this one is refused; a missing invoice is refused the same way.
  if (c.changes() != 1)
    throw refused("Bu QR to‘lov allaqachon boshqa qabulga ishlatilgan");
}

}  // namespace tulpor::api::reception
