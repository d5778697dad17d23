#pragma once
// Prices the cart from the clinic's catalog: every line is charged the current price of an active
// `services` row. A price the desk showed that is no longer the catalog's is refused (409
// PRICE_CHANGED naming the service and its price), never charged silently.

#include <cstdint>
#include <string>
#include <vector>

#include "api/reception/checkout_request.h"

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::reception {

struct PricedLine {
  std::string service_id;
  std::string name;  // the service's display name at the moment of sale
  std::int64_t quantity = 1;
  std::int64_t unit_price_uzs = 0;
  std::int64_t discount_uzs = 0;
  std::int64_t amount_uzs = 0;  // unit price × quantity − discount
};

struct PricedCart {
  std::vector<PricedLine> lines;
  std::int64_t total_uzs = 0;
  std::int64_t discount_uzs = 0;  // the sum of the lines' discounts
};

PricedCart price_cart(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::vector<CheckoutLine>& items);

// "150 000 so‘m": whole so'm grouped by thousands, as messages show amounts.
std::string format_uzs(std::int64_t amount);

}  // namespace tulpor::api::reception
