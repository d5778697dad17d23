#include "tulpor/escpos/receipt.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace tulpor::escpos {

namespace {

enum class Align : char { Left = 0, Center = 1, Right = 2 };

struct Style {
  Align align = Align::Left;
  bool bold = false;
  bool double_size = false;
};

// Every printed line: justification, emphasis, size, the text, LF, then emphasis and size reset.
void put_line(std::string& out, std::string_view text, Style style) {
  out += "\x1b\x61";
  out.push_back(static_cast<char>(style.align));
  out += "\x1b\x45";
  out.push_back(style.bold ? '\x01' : '\x00');
  out += "\x1d\x21";
  out.push_back(style.double_size ? '\x11' : '\x00');
  out += text;
  out += '\n';
  out += std::string_view("\x1b\x45\x00\x1d\x21\x00", 6);
}

void put_blank(std::string& out) {
  put_line(out, "", {});
}

Align align_of(std::string_view name) {
  if (name == "center")
    return Align::Center;
  if (name == "right")
    return Align::Right;
  return Align::Left;
}

// The quantity's integer part, fraction dropped toward zero, saturating at the int64 limits.
std::string quantity_text(double qty) {
  const double whole = std::trunc(qty);
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (whole >= kTwoTo63)
    return std::to_string(std::numeric_limits<std::int64_t>::max());
  return std::to_string(static_cast<std::int64_t>(whole));
}

}  // namespace

std::string render_thermal_receipt(const ThermalContent& content, std::size_t width) {
  std::string out = "\x1b\x40";
  if (content.header)
    put_line(out, *content.header, {Align::Center, true, true});
  if (content.subheader)
    put_line(out, *content.subheader, {Align::Center, false, false});
  if (content.title) {
    put_blank(out);
    put_line(out, *content.title, {Align::Center, true, false});
  }
  if (content.lines) {
    for (const ReceiptLine& line : *content.lines)
      put_line(out, line.text, {align_of(line.align), line.bold, line.double_size});
  }
  if (content.items) {
    const std::string separator(width, '-');
    put_line(out, separator, {});
    for (const ReceiptItem& item : *content.items) {
      std::string left = item.name;
      if (item.qty > 1)
        left += " x" + quantity_text(item.qty);
      put_line(out, two_column_line(left, format_money_uzs(item.amount), width), {});
    }
    put_line(out, separator, {});
  }
  if (content.total_uzs) {
    put_line(out, two_column_line("JAMI", format_money_uzs(*content.total_uzs) + " so'm", width),
             {Align::Left, true, false});
  }
  if (content.paid_uzs)
    put_line(out, two_column_line("To'landi", format_money_uzs(*content.paid_uzs), width), {});
  if (content.debt_uzs && std::fabs(*content.debt_uzs) > 0.5) {
    put_line(out, two_column_line("Qarz", format_money_uzs(*content.debt_uzs), width),
             {Align::Left, true, false});
  }
  if (content.footer) {
    put_blank(out);
    put_line(out, *content.footer, {Align::Center, false, false});
  }
  out += "\n\n\n";
  if (content.cut.value_or(true))
    out += std::string_view("\x1d\x56\x00", 3);
  return out;
}

}  // namespace tulpor::escpos
