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

// The text as it may reach the printer: control characters (U+0000-U+001F, U+007F and the C1
// range U+0080-U+009F, the two-byte sequences C2 80..C2 9F) are dropped, so no text can carry a
// command (ESC p opens the cash drawer, GS V cuts, ESC @ resets); a tab becomes one space, which
// keeps the words apart and the column count of two_column_line true. Every other byte passes
// unchanged: 0x80-0x9F inside other multi-byte characters (Cyrillic, Uzbek ʻ ʼ) are continuation
// bytes, not controls.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t') {
      out += ' ';
    } else if (byte < 0x20 || byte == 0x7f) {
      continue;
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      ++i;  // a C1 control, both of its bytes
    } else {
      out += text[i];
    }
  }
  return out;
}

// Every printed line: justification, emphasis, size, the text (in the printer's encoding), LF,
// then emphasis and size reset.
void put_line(std::string& out, std::string_view text, Style style, Encoding encoding) {
  out += "\x1b\x61";
  out.push_back(static_cast<char>(style.align));
  out += "\x1b\x45";
  out.push_back(style.bold ? '\x01' : '\x00');
  out += "\x1d\x21";
  out.push_back(style.double_size ? '\x11' : '\x00');
  out += encode_text(printable(text), encoding);
  out += '\n';
  out += std::string_view("\x1b\x45\x00\x1d\x21\x00", 6);
}

void put_blank(std::string& out) {
  put_line(out, "", {}, Encoding::Utf8);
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

std::string render_thermal_receipt(const ThermalContent& content, std::size_t width,
                                   Encoding encoding) {
  std::string out = "\x1b\x40";
  out += code_page_command(encoding);
  const auto put_line = [&out, encoding](std::string_view text, Style style) {
    tulpor::escpos::put_line(out, text, style, encoding);
  };
  if (content.header)
    put_line(*content.header, {Align::Center, true, true});
  if (content.subheader)
    put_line(*content.subheader, {Align::Center, false, false});
  if (content.title) {
    put_blank(out);
    put_line(*content.title, {Align::Center, true, false});
  }
  if (content.lines) {
    for (const ReceiptLine& line : *content.lines)
      put_line(line.text, {align_of(line.align), line.bold, line.double_size});
  }
  if (content.items) {
    const std::string separator(width, '-');
    put_line(separator, {});
    for (const ReceiptItem& item : *content.items) {
      std::string left = printable(item.name);
      if (item.qty > 1)
        left += " x" + quantity_text(item.qty);
      put_line(two_column_line(left, format_money_uzs(item.amount), width), {});
    }
    put_line(separator, {});
  }
  if (content.total_uzs) {
    put_line(two_column_line("JAMI", format_money_uzs(*content.total_uzs) + " so'm", width),
             {Align::Left, true, false});
  }
  if (content.paid_uzs)
    put_line(two_column_line("To'landi", format_money_uzs(*content.paid_uzs), width), {});
  if (content.debt_uzs && std::fabs(*content.debt_uzs) > 0.5) {
    put_line(two_column_line("Qarz", format_money_uzs(*content.debt_uzs), width),
             {Align::Left, true, false});
  }
  if (content.footer) {
    put_blank(out);
    put_line(*content.footer, {Align::Center, false, false});
  }
  out += "\n\n\n";
  if (content.cut.value_or(true))
    out += std::string_view("\x1d\x56\x00", 3);
  return out;
}

}  // namespace tulpor::escpos
