#pragma once
// Query keys of the catalog's lists: positive counts, a yes/no flag, a search text.

#include <cstdint>
#include <string>

#include "http/router.h"

namespace tulpor::api::catalog {

// A positive whole number of the query (at most `max`), `fallback` when absent or empty; 422
// naming the key otherwise.
std::int64_t query_count(const tulpor::http::RequestContext& ctx, const char* key,
                         std::int64_t fallback, std::int64_t max);

// "true"/"1" → true, "false"/"0"/absent/empty → false; 422 naming the key otherwise.
bool query_flag(const tulpor::http::RequestContext& ctx, const char* key);

// The key's text without surrounding blanks; empty when absent.
std::string query_text(const tulpor::http::RequestContext& ctx, const char* key);

}  // namespace tulpor::api::catalog
