#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tulpor/escpos/receipt.h"

namespace tulpor::escpos {

namespace {

// Halves away from zero, then into int64 with saturation; NaN is 0.
std::int64_t to_whole_sum(double amount) {
  if (std::isnan(amount))
    return 0;
  const double rounded = std::round(amount);
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (rounded >= kTwoTo63)
    return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kTwoTo63)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::string format_money_uzs(double amount) {
  const std::int64_t value = to_whole_sum(amount);
  // The magnitude as unsigned so the most negative value has one too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace tulpor::escpos
