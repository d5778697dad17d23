#pragma once
// Text made safe for HTML element content and double-quoted attribute values.

#include <cstdint>
#include <string>
#include <string_view>

namespace tulpor::sandbox {

// & < > " ' as character references; everything else as it is.
std::string escape_html(std::string_view text);

// Whole so'm grouped by thousands with spaces: 1500000 -> "1 500 000".
std::string grouped_uzs(std::int64_t amount);

}  // namespace tulpor::sandbox
