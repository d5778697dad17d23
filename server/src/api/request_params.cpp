/*
 * Parses query keys and schema-checked bodies for the route handlers, turning each bad value into
 * a 422 keyed by the offending name.
 */
#include "api/request_params.h"

#include <algorithm>
#include <charconv>

#include "db/dialect.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api {

using nlohmann::json;
using tulpor::http::ApiError;

std::int64_t query_count(const tulpor::http::RequestContext& ctx, const char* key,
                         std::int64_t fallback, std::int64_t max) {
  const auto text = ctx.query.get(key);
  if (!text || text->empty())
    return fallback;
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
  // The whole text must be digits that fit in int64, optionally with a leading minus sign, so
  // "12abc", " 5" and "+5" are refused as non-integers.
  if (ec != std::errc{} || end != text->data() + text->size())
    throw ApiError::validation({{key, {tulpor::validation::rule_message("integer")}}});
  // Zero and negative numbers get the minimum message with 1 as the bound.
  if (n < 1) {
    const json one = 1;
    throw ApiError::validation({{key, {tulpor::validation::rule_message("minimum", &one)}}});
  }
  // An over-large count is clamped, not refused: 900 with a max of 500 gives 500.
  return std::min(n, max);
}

bool query_flag(const tulpor::http::RequestContext& ctx, const char* key) {
  const auto text = ctx.query.get(key);
  // Any other spelling, such as "yes" or "TRUE", falls through to the 422.
  if (!text || text->empty() || *text == "false" || *text == "0")
    return false;
  if (*text == "true" || *text == "1")
    return true;
  throw ApiError::validation({{key, {tulpor::validation::rule_message("boolean")}}});
}

std::string query_text(const tulpor::http::RequestContext& ctx, const char* key, std::size_t max) {
  const std::string text = ctx.query.get(key).value_or("");
  // Only spaces and tabs are trimmed from the ends.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  std::string out = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::size_t length = 0;
  for (const char ch : out)
    length += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  if (length > max) {
    const json n = max;
    throw ApiError::validation({{key, {tulpor::validation::rule_message("max_length", &n)}}});
  }
  return out;
}

std::string contains_pattern(std::string_view text) {
  return tulpor::db::dialect::like_contains(text);
}

json checked_body(std::string_view schema, const tulpor::http::RequestContext& ctx) {
  auto result = tulpor::validation::validate(schema, ctx.body);
  if (!result.ok) {
    // A refusal of the body as a whole is sent under formErrors with an empty fieldErrors, so the
    // client sees both keys.
    if (!result.form_errors.empty())
      throw ApiError(422, "VALIDATION_ERROR", tulpor::http::messages::kValidation,
                     json{{"fieldErrors", json::object()}, {"formErrors", result.form_errors}});
    throw ApiError::validation(std::move(result.field_errors));
  }
  return std::move(result.value);
}

}  // namespace tulpor::api
