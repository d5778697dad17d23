#pragma once
// Spaces and tabs around a header value or a form field (HTTP's optional whitespace).

#include <string_view>

namespace tulpor::http {

constexpr std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

}  // namespace tulpor::http
