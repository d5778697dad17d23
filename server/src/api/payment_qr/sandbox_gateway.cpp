/*
 * Implements the sandbox Gateway: opening an invoice yields a provider id, a QR text and deep link
 * that both point at the server's own sandbox page, and a random six-digit pass code stored with
 * the invoice. Checking a pass compares the customer's digits with that stored code.
 */
#include "api/payment_qr/sandbox_gateway.h"

#include <sodium.h>

#include "auth/crypto.h"

namespace tulpor::api::payment_qr {

namespace {

constexpr int kPassCodeDigits = 6;

// Uniformly random decimal digits.
std::string random_digits(int count) {
  // libsodium must be initialised before randombytes_uniform is used.
  tulpor::auth::init_crypto();
  std::string out;
  for (int i = 0; i < count; ++i)
    out += static_cast<char>('0' + randombytes_uniform(10));
  return out;
}

}  // namespace

std::string sandbox_page_address(const std::string& public_base, const std::string& invoice_id) {
  return public_base + "/sandbox/pay/" + invoice_id;
}

ProviderInvoice SandboxGateway::create_invoice(const InvoiceRequest& request) {
  ProviderInvoice out;
  out.provider_invoice_id = "sandbox-" + request.id;
  out.qr_payload = sandbox_page_address(request.public_base, request.id);
  // The app link and the QR text are the same sandbox page address.
  out.deep_link = out.qr_payload;
  out.pass_code = random_digits(kPassCodeDigits);
  return out;
}

PassCheck SandboxGateway::verify_pass(const Invoice& invoice, std::string_view customer_token) {
  // An invoice without a stored code can never be accepted.
  if (!invoice.pass_code)
    return PassCheck::Rejected;
  // A constant-time comparison keeps the time taken from revealing how many leading digits
  // matched.
  return tulpor::auth::equal_constant_time(*invoice.pass_code, customer_token)
             ? PassCheck::Accepted
             : PassCheck::Rejected;
}

}  // namespace tulpor::api::payment_qr
