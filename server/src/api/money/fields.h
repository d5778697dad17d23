#pragma once
// What money operations read beyond BodyFields (api/body_fields.h): a choice among fixed texts,
// the register of a query, and a list limit.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/body_fields.h"
#include "api/money/limits.h"

namespace tulpor::api::money {

// One of the allowed texts; refused (enum) for another value, (required) when absent.
std::optional<std::string> choice(BodyFields& body, const char* key,
                                  std::span<const std::string_view> allowed, bool required);
inline std::optional<std::string> choice(BodyFields& body, const char* key,
                                         std::initializer_list<std::string_view> allowed,
                                         bool required) {
  return choice(body, key, std::span<const std::string_view>(allowed.begin(), allowed.size()),
                required);
}

struct AmountRule {
  bool required = false;
  std::int64_t min = 0;  // signed amounts: -kMaxAmountUzs
};

// A money amount: a JSON integer of whole so'm within [rule.min, kMaxAmountUzs]. A fraction, a
// text, or a value beyond the limit is refused naming the field, so no stored amount can make a
// later sum overflow.
std::optional<std::int64_t> amount(BodyFields& body, const char* key, AmountRule rule = {});

// a + b, or 422 naming `key` ("Summa juda katta") when the sum leaves 64 bits.
std::int64_t checked_add(std::int64_t a, std::int64_t b, const char* key);

// The register of a query ("reception" when absent); 422 naming `register` for another value.
std::string register_of_query(const std::optional<std::string>& value);

// The register of a body's optional `register`, else of the query.
std::string register_of(BodyFields& body, const std::optional<std::string>& query_value);

}  // namespace tulpor::api::money
