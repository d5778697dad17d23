/*
 * Table-driven checks of the three layout helpers: line_width from a paper text, format_money_uzs
 * rounding and grouping, and two_column_line padding by code points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tulpor/escpos/receipt.h"

namespace tulpor::escpos {
namespace {

// Only a text that begins exactly with "58" gives 32; a leading space, "5 8", "5" and the empty
// text all give 48.
TEST(LineWidth, FirstTwoCharactersDecide) {
  const struct {
    const char* paper;
    std::size_t width;
  } cases[] = {{"58mm", 32}, {"58", 32}, {"580", 32}, {"80mm", 48}, {"5", 48},
               {"57mm", 48}, {"", 48},   {"5 8", 48}, {" 58", 48}};
  for (const auto& c : cases)
    EXPECT_EQ(line_width(c.paper), c.width) << '"' << c.paper << '"';
}

// -0.4 rounds to zero and prints "0" with no sign. ±1e30 and infinity saturate at the int64
// limits, and the minimum still gets its digits through the unsigned magnitude.
TEST(FormatMoney, RoundsHalvesAwayAndGroupsByThree) {
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1 000"},
      {80000, "80 000"},
      {1234567, "1 234 567"},
      {-1234567, "-1 234 567"},
      {1234567.5, "1 234 568"},
      {2.5, "3"},
      {-0.5, "-1"},
      {0.4, "0"},
      {-0.4, "0"},
      {0.6, "1"},
      {std::nan(""), "0"},
      {1e30, "9 223 372 036 854 775 807"},
      {-1e30, "-9 223 372 036 854 775 808"},
      {std::numeric_limits<double>::infinity(), "9 223 372 036 854 775 807"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_money_uzs(c.amount), c.text) << c.amount;
}

// "abc" plus "de" uses 5 of 5, which is not less than the width, so one space is added and the row
// becomes 6 long. A two-byte character counts once, so 4 code points in width 6 leave two spaces.
TEST(TwoColumnLine, PadsToTheLineEndOrSeparatesByOneSpace) {
  const struct {
    const char* left;
    const char* right;
    std::size_t width;
    const char* row;
  } cases[] = {
      {"JAMI", "5", 10, "JAMI     5"},
      {"ab", "cd", 5, "ab cd"},
      {"abc", "de", 5, "abc de"},        // exactly the width: one space, one longer than the line
      {"abcdef", "gh", 5, "abcdef gh"},  // overflow
      {"o\xCA\xBBg", "1", 6, "o\xCA\xBBg  1"},  // code points, not bytes
      {"\xD0\x96", "\xD0\x96", 4, "\xD0\x96  \xD0\x96"},
      {"", "", 0, " "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(two_column_line(c.left, c.right, c.width), c.row) << c.left << "|" << c.right;
}

}  // namespace
}  // namespace tulpor::escpos
