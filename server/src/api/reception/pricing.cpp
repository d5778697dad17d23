/*
 * Turns checkout lines into a priced cart from the clinic's catalog. price_cart looks up each
 * line's service with active_service and stops at once with price_changed when the desk's price
 * differs. Other problems are collected per line under keys such as "items.2.quantity", so one
 * validation error reports every bad line. format_uzs renders the amounts shown in those messages.
 */
#include "api/reception/pricing.h"

#include <nlohmann/json.hpp>

#include "api/money/limits.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "http/error.h"

namespace tulpor::api::reception {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;

struct CatalogService {
  std::string name;
  std::int64_t price_uzs = 0;
};

// Only an unarchived `services` row of this clinic counts. The price is read from the row's JSON
// data through the engine's dialect helper, and a row with no price is priced 0.
std::optional<CatalogService> active_service(tulpor::db::Connection& c, const std::string& clinic,
                                             const std::string& id) {
  auto s = c.prepare(
      "SELECT display_name, " + tulpor::db::dialect::json_member(c.engine(), "data", "price_uzs") +
      " FROM catalog_rows WHERE clinic_id = ?1 AND entity = 'services' AND id = ?2 AND "
      "is_archived = 0");
  s.bind(1, clinic).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return CatalogService{s.column_text(0), s.column_is_null(1) ? 0 : s.column_int(1)};
}

// The line already carries the catalog's price, so the 409 details hold both that price and the
// one the desk sent.
ApiError price_changed(const PricedLine& line, std::int64_t given) {
  return ApiError(409, "PRICE_CHANGED",
                  "“" + line.name + "” xizmatining narxi o‘zgargan: hozirgi narxi " +
                      format_uzs(line.unit_price_uzs) + ". Savatni yangilab, qayta urinib ko‘ring",
                  json{{"service_id", line.service_id},
                       {"service_name", line.name},
                       {"current_price_uzs", line.unit_price_uzs},
                       {"given_price_uzs", given}});
}

}  // namespace

std::string format_uzs(std::int64_t amount) {
  // Amounts here are never negative; a negative one is shown as 0, as the desk shows it.
  const std::string digits = std::to_string(amount < 0 ? 0 : amount);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes before each digit that starts a group of three counted from the right, never
    // before the first digit: 1234567 gets spaces before the 2 and the 5, giving "1 234 567 so‘m".
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ' ';
    out += digits[i];
  }
  return out + " so‘m";
}

PricedCart price_cart(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::vector<CheckoutLine>& items) {
  PricedCart cart;
  json refused = json::object();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    const std::string field = "items." + std::to_string(i);
    const auto service = active_service(c, clinic_id, item.service_id);
    if (!service) {
      refused[field + ".service_id"].push_back("Xizmat topilmadi yoki arxivlangan");
      continue;
    }
    PricedLine line{.service_id = item.service_id,
                    .name = service->name,
                    .quantity = item.quantity,
                    .unit_price_uzs = service->price_uzs,
                    .discount_uzs = item.discount_uzs,
                    .amount_uzs = 0};
    // A stale price ends the whole request here, before later lines are checked; a line sent with
    // no price simply takes the catalog's.
    if (item.unit_price_uzs && *item.unit_price_uzs != service->price_uzs)
      throw price_changed(line, *item.unit_price_uzs);
    std::int64_t gross = 0;
    // The price is range-checked before multiplying, and the product is checked both for int64
    // overflow and against the money cap, so gross is used only when it is a valid amount.
    if (service->price_uzs < 0 || service->price_uzs > money::kMaxAmountUzs ||
        __builtin_mul_overflow(service->price_uzs, item.quantity, &gross) ||
        gross > money::kMaxAmountUzs) {
      refused[field + ".quantity"].push_back("Qator summasi juda katta");
      continue;
    }
    // A discount equal to gross is allowed and leaves a line amount of 0.
    if (item.discount_uzs > gross) {
      refused[field + ".discount_uzs"].push_back("Chegirma qator summasidan (" + format_uzs(gross) +
                                                 ") oshmasligi kerak");
      continue;
    }
    line.amount_uzs = gross - item.discount_uzs;
    cart.total_uzs += line.amount_uzs;  // 200 lines of at most kMaxAmountUzs: no overflow
    cart.discount_uzs += item.discount_uzs;
    cart.lines.push_back(std::move(line));
  }
  // The cart total is judged only when every line passed, so its message never mixes with line
  // errors.
  if (refused.empty() && cart.total_uzs > money::kMaxAmountUzs)
    refused["items"].push_back("Savat jami summasi juda katta (ko‘pi bilan " +
                               format_uzs(money::kMaxAmountUzs) + ")");
  if (!refused.empty())
    throw ApiError::validation(refused);
  return cart;
}

}  // namespace tulpor::api::reception
