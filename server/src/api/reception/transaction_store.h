#pragma once
// Writing a payment transaction with its lines and payment legs (migration 0007), inside the
// caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/reception/checkout_request.h"
#include "api/reception/pricing.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::reception {

struct NewTransaction {
  std::string id;
  std::string clinic_id;
  std::string register_ = "reception";
  std::optional<std::string> shift_id;
  std::string patient_id;
  std::optional<std::string> appointment_id;
  std::optional<std::string> doctor_id;
  std::string payment_method;  // a method code, "mixed" or "debt"
  std::int64_t total_uzs = 0;
  std::int64_t paid_uzs = 0;
  std::int64_t debt_uzs = 0;
  std::optional<std::string> notes;
  std::int64_t discount_uzs = 0;  // the lines' discounts together
  std::optional<std::string> discount_reason;
  std::optional<std::string> discount_by;  // the user who gave the discount
  std::optional<std::string> discount_by_name;
  std::optional<std::string> provider_reference;
  std::optional<std::string> ticket_no;
  std::optional<std::string> posting_id;
  std::optional<std::string> cashier_id;
  std::optional<std::string> cashier_name;
  std::string created_at;
};

// "paid" (nothing owed), "debt" (nothing paid) or "partial".
std::string payment_status(std::int64_t paid_uzs, std::int64_t debt_uzs);

void insert_transaction(tulpor::db::Connection& c, const NewTransaction& t,
                        const std::vector<PricedLine>& lines, const std::vector<PaymentLeg>& legs);

}  // namespace tulpor::api::reception
