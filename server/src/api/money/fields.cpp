/*
 * Field readers over BodyFields for money bodies: choices among fixed texts, bounded amounts,
 * overflow-checked sums, and the register taken from the body or else the query. Faults go into
 * the BodyFields, so its done() reports them together.
 */
#include "api/money/fields.h"

#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::money {

using nlohmann::json;
using tulpor::validation::rule_message;

std::optional<std::string> choice(BodyFields& body, const char* key,
                                  std::span<const std::string_view> allowed, bool required) {
  // No enum fault is added here for an absent value.
  const auto value = body.value(key, required);
  if (!value)
    return std::nullopt;
  if (value->is_string())
    for (const auto a : allowed)
      if (value->get<std::string>() == a)
        return std::string(a);
  body.fail(key, rule_message("enum"));
  return std::nullopt;
}

std::optional<std::int64_t> amount(BodyFields& body, const char* key, AmountRule rule) {
  // Amounts are capped at kMaxAmountUzs whatever the rule, so only the lower bound varies.
  return body.integer(key, {.required = rule.required, .min = rule.min, .max = kMaxAmountUzs});
}

std::int64_t checked_add(std::int64_t a, std::int64_t b, const char* key) {
  std::int64_t sum = 0;
  // Example: INT64_MAX plus 1 overflows and throws at once instead of collecting the fault.
  if (__builtin_add_overflow(a, b, &sum))
    throw tulpor::http::ApiError::validation({{key, {"Summa juda katta"}}});
  return sum;
}

std::string register_of_query(const std::optional<std::string>& value) {
  if (!value || value->empty() || *value == "reception")
    return "reception";
  if (*value == "inpatient")
    return "inpatient";
  throw tulpor::http::ApiError::validation({{"register", {rule_message("enum")}}});
}

std::string register_of(BodyFields& body, const std::optional<std::string>& query_value) {
  if (const auto given = choice(body, "register", {"reception", "inpatient"}, false))
    return *given;
  if (body.failed("register"))
    return "reception";  // refused; done() answers
  // The body's register wins; with none given, a query of "inpatient" yields "inpatient".
  return register_of_query(query_value);
}

}  // namespace tulpor::api::money
