/*
 * Escapes text for HTML element content and attributes, and formats whole so'm amounts with spaces
 * between thousands groups; both are pure string functions that share no state.
 */
#include "sandbox/html_text.h"

namespace tulpor::sandbox {

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The sign is stripped first so it is not counted as a digit, and a space goes before each digit
// whose remaining count is a multiple of three: for the seven digits of 1500000, spaces go before
// index 1 (6 left) and index 4 (3 left), giving "1 500 000".
std::string grouped_uzs(std::int64_t amount) {
  const bool negative = amount < 0;
  std::string digits = std::to_string(amount);
  if (negative)
    digits.erase(0, 1);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ' ';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

}  // namespace tulpor::sandbox
