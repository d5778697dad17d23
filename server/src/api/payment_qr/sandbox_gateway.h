#pragma once
// The built-in sandbox provider: plays Click and Payme without moving money. Its payment page is
// /sandbox/pay/<invoice id> on this server (src/sandbox/), which shows the amount and, for the
// customer_scan flow, the customer's pass code, and confirms or fails the invoice.

#include "api/payment_qr/gateway.h"

namespace tulpor::api::payment_qr {

inline constexpr std::string_view kSandboxGateway = "sandbox";

// "<public_base>/sandbox/pay/<id>"
std::string sandbox_page_address(const std::string& public_base, const std::string& invoice_id);

class SandboxGateway final : public Gateway {
 public:
  std::string_view name() const override { return kSandboxGateway; }
  ProviderInvoice create_invoice(const InvoiceRequest& request) override;
  PassCheck verify_pass(const Invoice& invoice, std::string_view customer_token) override;
  void cancel_invoice(const Invoice&) override {}
  bool has_local_payment_page() const override { return true; }
};

}  // namespace tulpor::api::payment_qr
