#pragma once
// The payment method codes a payment may name (the shared PaymentMethodEnum), and the desk's
// "debt" choice: nothing is paid now and the whole total is owed.

#include <algorithm>
#include <array>
#include <string_view>

namespace tulpor::api::reception {

inline constexpr std::array<std::string_view, 11> kPaymentMethods = {
    "cash", "card",  "transfer", "insurance", "click", "payme",
    "uzum", "kaspi", "humo",     "uzcard",    "stripe"};

inline constexpr std::string_view kDebtMethod = "debt";
// The stored method of a transaction paid over more than one method.
inline constexpr std::string_view kMixedMethod = "mixed";

inline bool is_payment_method(std::string_view code) {
  return std::ranges::find(kPaymentMethods, code) != kPaymentMethods.end();
}

}  // namespace tulpor::api::reception
