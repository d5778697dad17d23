#pragma once
// ESC/POS rendering of a `ThermalContent` with the fixed receipt layout (docs/printing.md).

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding.h"
#include "thermal_content.h"

namespace tulpor::escpos {

// Characters per line for a paper width text: 32 when it starts with "58", otherwise 48.
std::size_t line_width(std::string_view paper_width);

// Whole so'm with a space before every group of three digits: 1234567.5 -> "1 234 568".
std::string format_money_uzs(double amount);

// `left`, padding spaces, `right` ending at the line end; when the two do not fit, one space
// between them. Lengths count Unicode code points.
std::string two_column_line(std::string_view left, std::string_view right, std::size_t width);

// The whole ESC/POS byte stream of the document. Never fails. With a code page, the page is
// selected right after the reset and every text is written in it (encode_text).
std::string render_thermal_receipt(const ThermalContent& content, std::size_t width,
                                   Encoding encoding = Encoding::Utf8);

}  // namespace tulpor::escpos
