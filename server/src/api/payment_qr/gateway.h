#pragma once
// The seam between the QR payment routes and a payment provider. The routes own the invoice's
// record and its states; a Gateway talks to the provider: it opens the invoice there (its QR text
// and app link), charges a customer's pass code, and withdraws an invoice.
//
// Today the one implementation is SandboxGateway (sandbox_gateway.h): no money moves, the
// "provider" is the server's own page /sandbox/pay/<id>, which confirms or fails the invoice.
// Real Click and Payme adapters implement this interface in their own files (click_gateway.cpp,
// payme_gateway.cpp), are chosen by the invoice's provider in main.cpp, and read the merchant's
// credentials from the clinic's integration settings (settings.manage_integrations) — never from
// code or the command line. Their confirmations arrive as provider callbacks, which must check
// the provider's signature before they call settle() (store.h) on the invoice.
//
// Calls here may go over the network, so the routes never make them while holding the store's
// writer: they read the invoice, call the gateway, then apply the result with a conditional
// update on the pending state.

#include <optional>
#include <string>
#include <string_view>

#include "api/payment_qr/invoice.h"

namespace tulpor::api::payment_qr {

// What the routes know before the provider does.
struct InvoiceRequest {
  std::string id;  // our invoice id (a random UUID, the sandbox page's only key)
  std::string provider;
  std::string flow;
  std::int64_t amount_uzs = 0;
  std::string expires_at;
  // Where phones of the clinic's network reach this server (public_address.h).
  std::string public_base;
};

// What the provider answered.
struct ProviderInvoice {
  std::optional<std::string> provider_invoice_id;
  std::string qr_payload;                // the text of the QR code
  std::optional<std::string> deep_link;  // opens the payment app or page
  std::optional<std::string> pass_code;  // the sandbox's customer code only
};

enum class PassCheck { Accepted, Rejected };

class Gateway {
 public:
  virtual ~Gateway() = default;
  // Stored with each invoice, so an invoice is always settled by the gateway that issued it.
  virtual std::string_view name() const = 0;
  // Opens the invoice at the provider; throws ApiError (502) when the provider refuses.
  virtual ProviderInvoice create_invoice(const InvoiceRequest& request) = 0;
  // Charges the customer's pass code (the digits from the payment app) against a pending invoice.
  virtual PassCheck verify_pass(const Invoice& invoice, std::string_view customer_token) = 0;
  // Withdraws a pending invoice at the provider, so it can no longer be paid there.
  virtual void cancel_invoice(const Invoice& invoice) = 0;
  // The gateway's own page confirms and fails invoices (the sandbox); real providers do not.
  virtual bool has_local_payment_page() const = 0;
};

}  // namespace tulpor::api::payment_qr
