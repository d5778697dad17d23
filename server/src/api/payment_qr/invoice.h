#pragma once
// A QR payment invoice as stored in payment_qr_invoices (migration 0008) and the answers the
// payment-QR routes give about it.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::api::payment_qr {

// Wrong customer pass codes an invoice takes; the last one fails it.
inline constexpr std::int64_t kMaxPassAttempts = 5;

struct Invoice {
  std::string id;
  std::string clinic_id;
  std::string provider;  // "click" | "payme"
  std::string flow;      // "merchant_qr" | "customer_scan"
  std::string status;    // "pending" | "succeeded" | "failed" | "canceled" | "expired"
  std::int64_t amount_uzs = 0;
  std::optional<std::string> patient_id;
  std::optional<std::string> shift_id;
  std::optional<std::string> transaction_id;
  std::optional<std::string> idempotency_key;
  std::optional<std::string> qr_payload;
  std::optional<std::string> deep_link;
  std::optional<std::string> provider_invoice_id;
  std::string gateway;                   // the Gateway::name() that issued it
  std::optional<std::string> pass_code;  // the sandbox's customer code; null for real providers
  std::int64_t pass_attempts = 0;
  std::string expires_at;
  std::optional<std::string> paid_at;
  std::optional<std::string> used_transaction_id;
  std::optional<std::string> created_by;
  std::string created_at;
  std::string updated_at;
};

// { id, provider, flow, status, qr_payload, deep_link, amount_uzs, expires_at, paid_at,
//   patient_id, shift_id, transaction_id, created_at }
nlohmann::json invoice_json(const Invoice& invoice);
// { status, paid_at, qr_payload }
nlohmann::json status_json(const Invoice& invoice);

// Provider labels as the desk shows them.
std::string provider_label(const std::string& provider);

}  // namespace tulpor::api::payment_qr
