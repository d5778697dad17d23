/*
 * Parses the query keys of the catalog's lists, and throws a 422 validation error named after the
 * key for any value it cannot accept.
 */
#include "api/catalog/query.h"

#include <algorithm>
#include <charconv>

#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::catalog {

using nlohmann::json;
using tulpor::http::ApiError;

std::int64_t query_count(const tulpor::http::RequestContext& ctx, const char* key,
                         std::int64_t fallback, std::int64_t max) {
  const auto text = ctx.query.get(key);
  if (!text || text->empty())
    return fallback;
  std::int64_t n = 0;
  // from_chars has to consume the whole text, so " 5", "+5", "5x", "1.5" and values beyond the
  // 64-bit range all fail as "integer".
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
  if (ec != std::errc{} || end != text->data() + text->size())
    throw ApiError::validation({{key, {tulpor::validation::rule_message("integer")}}});
  // Zero and negative values such as "-3" fail with a minimum of 1. A count above max is clamped
  // instead, so pageSize=900 with a max of 500 gives 500.
  if (n < 1) {
    const json one = 1;
    throw ApiError::validation({{key, {tulpor::validation::rule_message("minimum", &one)}}});
  }
  return std::min(n, max);
}

bool query_flag(const tulpor::http::RequestContext& ctx, const char* key) {
  const auto text = ctx.query.get(key);
  // Only these exact spellings count, so "TRUE" or "yes" gives a 422.
  if (!text || text->empty() || *text == "false" || *text == "0")
    return false;
  if (*text == "true" || *text == "1")
    return true;
  throw ApiError::validation({{key, {tulpor::validation::rule_message("boolean")}}});
}

std::string query_text(const tulpor::http::RequestContext& ctx, const char* key) {
  const std::string text = ctx.query.get(key).value_or("");
  // Only spaces and tabs are trimmed here.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace tulpor::api::catalog
