/*
 * Turns a stored Invoice into the JSON answers of the payment-QR routes, a full view and a short
 * status poll, and maps provider codes to the labels the desk shows.
 */
#include "api/payment_qr/invoice.h"

#include "api/payment_qr/sandbox_gateway.h"

namespace tulpor::api::payment_qr {

namespace {

using nlohmann::json;

// An absent value becomes JSON null, not an empty string.
json text_or_null(const std::optional<std::string>& value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

// expires_at is a plain string, so an empty one is answered as null; sandbox is true only when the
// issuing gateway's name equals kSandboxGateway.
json invoice_json(const Invoice& invoice) {
  return {{"id", invoice.id},
          {"provider", invoice.provider},
          {"flow", invoice.flow},
          {"status", invoice.status},
          {"qr_payload", text_or_null(invoice.qr_payload)},
          {"deep_link", text_or_null(invoice.deep_link)},
          {"amount_uzs", invoice.amount_uzs},
          {"expires_at", invoice.expires_at.empty() ? json(nullptr) : json(invoice.expires_at)},
          {"paid_at", text_or_null(invoice.paid_at)},
          {"patient_id", text_or_null(invoice.patient_id)},
          {"shift_id", text_or_null(invoice.shift_id)},
          {"transaction_id", text_or_null(invoice.transaction_id)},
          {"created_at", invoice.created_at},
          // A test payment: the sandbox's page marks it paid and no money moves.
          {"sandbox", invoice.gateway == kSandboxGateway}};
}

json status_json(const Invoice& invoice) {
  return {{"status", invoice.status},
          {"paid_at", text_or_null(invoice.paid_at)},
          {"qr_payload", text_or_null(invoice.qr_payload)}};
}

// Codes other than click and payme pass through unchanged, so "abc" is labelled "abc".
std::string provider_label(const std::string& provider) {
  if (provider == "click")
    return "Click";
  if (provider == "payme")
    return "Payme";
  return provider;
}

}  // namespace tulpor::api::payment_qr
