// Printer text encodings, byte for byte: UTF-8 untouched; CP1251 and CP866 with the Uzbek
// apostrophes folded, Cyrillic on each page, the Uzbek letters the pages lack, typographic marks,
// and what no page has.
#include "tulpor/escpos/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "tulpor/escpos/receipt.h"
#include "tulpor/escpos/thermal_content.h"

namespace tulpor::escpos {
namespace {

// One input text with the exact bytes it must encode to under each of the three encodings.
struct Case {
  const char* name;
  std::string text;
  std::string utf8, cp1251, cp866;
};

// Builds a string from raw byte values, so page bytes above 0x7F can be written as numbers.
std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}

TEST(PrinterEncoding, EachCharacterAsEveryEncodingPrintsIt) {
  const Case cases[] = {
      {"ASCII unchanged", "JAMI: 150 000 so'm", "JAMI: 150 000 so'm", "JAMI: 150 000 so'm",
       "JAMI: 150 000 so'm"},
      {"Uzbek apostrophes and their look-alikes", "oʻ gʻ maʼ o‘ g’ o`g´", "oʻ gʻ maʼ o‘ g’ o`g´",
       "o' g' ma' o' g' o'g'", "o' g' ma' o' g' o'g'"},
      {"Russian letters, both cases, first and last of the block", "АЯаяПпРр", "АЯаяПпРр",
       bytes({0xC0, 0xDF, 0xE0, 0xFF, 0xCF, 0xEF, 0xD0, 0xF0}),
       bytes({0x80, 0x9F, 0xA0, 0xEF, 0x8F, 0xAF, 0x90, 0xE0})},
      {"Uzbek Cyrillic: Ё Ў are on both pages, Ғ Қ Ҳ print as Г К Х", "ЁёЎўҒғҚқҲҳ", "ЁёЎўҒғҚқҲҳ",
       bytes({0xA8, 0xB8, 0xA1, 0xA2, 0xC3, 0xE3, 0xCA, 0xEA, 0xD5, 0xF5}),
       bytes({0xF0, 0xF1, 0xF6, 0xF7, 0x83, 0xA3, 0x8A, 0xAA, 0x95, 0xE5})},
      {"number sign, dashes and quotes", "№ – — «» “”", "№ – — «» “”",
       bytes({0xB9, ' ', 0x96, ' ', 0x97, ' ', 0xAB, 0xBB, ' ', 0x93, 0x94}),
       bytes({0xFC, ' ', '-', ' ', '-', ' ', '"', '"', ' ', '"', '"'})},
      {"what no page has is one question mark per character", "✓ 😀 Ω", "✓ 😀 Ω", "? ? ?", "? ? ?"},
      {"invalid UTF-8 is a question mark per bad byte", std::string("a\xff\xc3") + "b",
       std::string("a\xff\xc3") + "b", "a??b", "a??b"},
  };
  // SCOPED_TRACE tags any failure with the case name. Worked example: Ғ (U+0492) folds to Г
  // (U+0413), which gives 0xC0 + 3 = 0xC3 in CP1251 and 0x80 + 3 = 0x83 in CP866. For
  // "a\xff\xc3b", 0xFF is no lead byte, and 0xC3 is followed by 'b' instead of a continuation
  // byte. Each of the two therefore yields one "?" and moves on by one byte.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_text(c.text, Encoding::Utf8), c.utf8);
    EXPECT_EQ(encode_text(c.text, Encoding::Cp1251), c.cp1251);
    EXPECT_EQ(encode_text(c.text, Encoding::Cp866), c.cp866);
  }
}

TEST(PrinterEncoding, NamesAndCodePageCommands) {
  EXPECT_EQ(encoding_named("UTF-8"), Encoding::Utf8);
  EXPECT_EQ(encoding_named("CP1251"), Encoding::Cp1251);
  EXPECT_EQ(encoding_named("CP866"), Encoding::Cp866);
  // Names are matched exactly, case included.
  EXPECT_EQ(encoding_named("cp1251"), std::nullopt);
  EXPECT_EQ(code_page_command(Encoding::Utf8), "");
  // 46 and 17 are the values n in the `ESC t n` bytes that code_page_command emits.
  EXPECT_EQ(code_page_command(Encoding::Cp1251), bytes({0x1B, 0x74, 46}));
  EXPECT_EQ(code_page_command(Encoding::Cp866), bytes({0x1B, 0x74, 17}));
}

// The whole stream: the page right after the reset, every text in it, the layout unchanged.
TEST(PrinterEncoding, ReceiptInACodePage) {
  // Renders a small document in CP1251 and compares every byte of the stream.
  ThermalContent content;
  content.header = "Qoʻqon";
  content.lines = std::vector<ReceiptLine>{{.text = "Каримов", .align = "left"}};
  content.items = std::vector<ReceiptItem>{{.name = "Ғ", .qty = 1, .amount = 5}};
  content.cut = false;
  // What put_line writes after each text: LF, then bold off and normal size.
  const std::string line_end = bytes({0x0A, 0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00});
  const std::string sep(32, '-');
  // The opening bytes of a line with the default Style: left, not bold, normal size.
  const std::string plain = bytes({0x1B, 0x61, 0x00, 0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00});
  // Reset, then the page command. The header is centred, bold and double (01 01 11), and its ʻ
  // becomes an apostrophe. The item row holds Ғ as one code point plus "5", so two_column_line
  // adds 32 - 2 = 30 spaces. qty 1 adds no " x" suffix. With cut false the stream ends at the
  // three line feeds.
  const std::string expected =
      bytes({0x1B, 0x40, 0x1B, 0x74, 46}) +
      bytes({0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01, 0x1D, 0x21, 0x11}) + "Qo'qon" + line_end + plain +
      bytes({0xCA, 0xE0, 0xF0, 0xE8, 0xEC, 0xEE, 0xE2}) + line_end + plain + sep + line_end +
      plain + bytes({0xC3}) + std::string(30, ' ') + "5" + line_end + plain + sep + line_end +
      "\n\n\n";
  EXPECT_EQ(render_thermal_receipt(content, 32, Encoding::Cp1251), expected);
  // UTF-8: the same stream as before encodings existed, no page command.
  const std::string utf8 = render_thermal_receipt(content, 32);
  // In UTF-8 there is no page command, so the header's alignment bytes follow the reset directly.
  EXPECT_EQ(utf8.substr(0, 5), bytes({0x1B, 0x40, 0x1B, 0x61, 0x01}));
  // Without a code page the Uzbek ʻ passes through unencoded.
  EXPECT_NE(utf8.find("Qoʻqon"), std::string::npos);
}

}  // namespace
}  // namespace tulpor::escpos
