#pragma once
// A paid QR invoice (Click, Payme) that a checkout names in `provider_reference`: it must be the
// clinic's, succeeded, of the checkout's method and paid amount, and not used yet. Marking it
// used happens in the checkout's own transaction, so one invoice pays for one checkout.

#include <cstdint>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::reception {

// Throws ApiError 409 QR_PAYMENT_INVALID with an Uzbek message when the invoice cannot pay.
void check_qr_invoice(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& invoice_id, const std::string& method,
                      std::int64_t paid_uzs);

// Sets used_transaction_id; throws the same refusal when another checkout used it meanwhile.
void mark_qr_invoice_used(tulpor::db::Connection& c, const std::string& clinic_id,
                          const std::string& invoice_id, const std::string& transaction_id);

}  // namespace tulpor::api::reception
