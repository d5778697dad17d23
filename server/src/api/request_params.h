#pragma once
// The query keys and schema-checked bodies of the route handlers: positive counts, yes/no flags,
// search texts and LIKE patterns, each refusal a 422 naming the key.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api/text_limits.h"
#include "http/router.h"

namespace tulpor::api {

// A positive whole number of the query (at most `max`), `fallback` when absent or empty; 422
// naming the key otherwise.
std::int64_t query_count(const tulpor::http::RequestContext& ctx, const char* key,
                         std::int64_t fallback, std::int64_t max);

// "true"/"1" → true, "false"/"0"/absent/empty → false; 422 naming the key otherwise.
bool query_flag(const tulpor::http::RequestContext& ctx, const char* key);

// The key's text without surrounding blanks; empty when absent; 422 naming the key when longer
// than `max` characters (a search query's length unless told).
std::string query_text(const tulpor::http::RequestContext& ctx, const char* key,
                       std::size_t max = text_limits::kSearch);

// `text` made literal for LIKE ... ESCAPE '\', wrapped in % on both sides.
std::string contains_pattern(std::string_view text);

// The request body checked against the shared record `schema`: its parsed value, else 422 with
// the field errors (or the form errors when the record refuses the body as a whole).
nlohmann::json checked_body(std::string_view schema, const tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api
