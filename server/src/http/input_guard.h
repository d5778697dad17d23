#pragma once
// The bounds every request meets before its handler runs, whatever the route: no text of the
// query or of the JSON body carries a control character (a body's texts may carry tabs and line
// breaks: the handlers refuse them in one-line fields), no body text is longer than the longest
// document and no list longer than the longest list of api/text_limits.h. A refusal is 422 naming
// the query key or the body's top-level field. The handlers then bound each field by its kind.

#include <nlohmann/json.hpp>
#include <string_view>

#include "http/query.h"

namespace tulpor::http {

// Throws ApiError 422 (VALIDATION_ERROR, details.fieldErrors) for the first faults found.
void guard_input(const QueryParams& query, const nlohmann::json& body);

// The text holds a control character: any of U+0000-U+001F and U+007F, or with `lines` any of
// them but tab, line feed and carriage return.
bool has_control_character(std::string_view text, bool lines = false);

// The text is well-formed UTF-8 (a query's percent-decoded bytes need not be).
bool is_utf8(std::string_view text);

}  // namespace tulpor::http
