#include <string>

#include "tulpor/escpos/receipt.h"

namespace tulpor::escpos {

namespace {

// Code points of UTF-8 text: every byte that is not a continuation byte starts one.
std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80)
      ++n;
  }
  return n;
}

}  // namespace

std::size_t line_width(std::string_view paper_width) {
  return paper_width.substr(0, 2) == "58" ? 32 : 48;
}

std::string two_column_line(std::string_view left, std::string_view right, std::size_t width) {
  const std::size_t used = code_points(left) + code_points(right);
  std::string out(left);
  out.append(width > used ? width - used : 1, ' ');
  out.append(right);
  return out;
}

}  // namespace tulpor::escpos
