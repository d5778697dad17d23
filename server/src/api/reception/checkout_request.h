#pragma once
// The body of POST /reception/checkout read into plain values: every field checked for its own
// shape (types, ranges, known codes), every refusal a 422 naming the field. The rules that need
// the store (the catalog's prices, the open shift, the QR invoice) are checked by the checkout.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tulpor::api::reception {

inline constexpr std::int64_t kMaxQuantity = 1000;
// Bounds of the reason a discount needs, in characters after trimming.
inline constexpr std::size_t kMinDiscountReason = 3;
inline constexpr std::size_t kMaxDiscountReason = 500;

struct CheckoutLine {
  std::string service_id;
  std::int64_t quantity = 1;
  std::optional<std::int64_t> unit_price_uzs;  // absent: the catalog price
  std::int64_t discount_uzs = 0;
};

struct PaymentLeg {
  std::string method;
  std::int64_t amount_uzs = 0;
};

struct CheckoutRequest {
  // Either an existing patient's id, or the checked creation fields of a new one.
  std::optional<std::string> patient_id;
  nlohmann::json new_patient;
  std::string new_patient_full_name;

  std::optional<std::string> doctor_id;
  std::vector<CheckoutLine> items;
  std::string payment_method;  // a payment method code or "debt"
  std::int64_t paid_uzs = 0;
  std::int64_t debt_uzs = 0;
  std::vector<PaymentLeg> legs;  // the split's legs of a positive amount; empty without a split
  std::optional<std::string> notes;
  std::optional<std::string> discount_reason;
  bool add_to_queue = false;
  std::optional<std::string> shift_id;
  std::optional<std::string> provider_reference;
};

// Throws ApiError 422 VALIDATION_ERROR with every refused field. Every amount is a whole number
// within 0..money::kMaxAmountUzs.
CheckoutRequest read_checkout(const nlohmann::json& body);

}  // namespace tulpor::api::reception
