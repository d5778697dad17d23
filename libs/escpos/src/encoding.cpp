#include "tulpor/escpos/encoding.h"

#include <array>

namespace tulpor::escpos {

namespace {

struct Mapping {
  char32_t code_point;
  unsigned char byte;
};

// Characters beyond ASCII and the main Cyrillic block А–я, per page.
constexpr std::array<Mapping, 34> kCp1251 = {{
    {0x0401, 0xA8}, {0x0451, 0xB8},  // Ё ё
    {0x040E, 0xA1}, {0x045E, 0xA2},  // Ў ў
    {0x0404, 0xAA}, {0x0454, 0xBA},  // Є є
    {0x0406, 0xB2}, {0x0456, 0xB3},  // І і
    {0x0407, 0xAF}, {0x0457, 0xBF},  // Ї ї
    {0x0490, 0xA5}, {0x0491, 0xB4},  // Ґ ґ
    {0x2116, 0xB9},                  // №
    {0x00AB, 0xAB}, {0x00BB, 0xBB},  // « »
    {0x2013, 0x96}, {0x2014, 0x97},  // – —
    {0x201C, 0x93}, {0x201D, 0x94},  // “ ”
    {0x201E, 0x84}, {0x2026, 0x85},  // „ …
    {0x2022, 0x95}, {0x20AC, 0x88},  // • €
    {0x00A0, 0xA0}, {0x00B0, 0xB0},  // no-break space, °
    {0x00B1, 0xB1}, {0x00B7, 0xB7},  // ± ·
    {0x00A7, 0xA7}, {0x00A9, 0xA9},  // § ©
    {0x00AE, 0xAE}, {0x00B5, 0xB5},  // ® µ
    {0x00B6, 0xB6}, {0x2122, 0x99},  // ¶ ™
    {0x00A4, 0xA4},                  // ¤
}};

constexpr std::array<Mapping, 16> kCp866 = {{
    {0x0401, 0xF0},
    {0x0451, 0xF1},  // Ё ё
    {0x0404, 0xF2},
    {0x0454, 0xF3},  // Є є
    {0x0407, 0xF4},
    {0x0457, 0xF5},  // Ї ї
    {0x040E, 0xF6},
    {0x045E, 0xF7},  // Ў ў
    {0x00B0, 0xF8},
    {0x2219, 0xF9},  // ° ∙
    {0x00B7, 0xFA},
    {0x221A, 0xFB},  // · √
    {0x2116, 0xFC},
    {0x00A4, 0xFD},  // № ¤
    {0x25A0, 0xFE},
    {0x00A0, 0xFF},  // ■ no-break space
}};

// The Uzbek Cyrillic letters neither page has, as the letter they are written from.
char32_t nearest_letter(char32_t cp) {
  switch (cp) {
    case 0x0492:
      return 0x0413;  // Ғ -> Г
    case 0x0493:
      return 0x0433;  // ғ -> г
    case 0x049A:
      return 0x041A;  // Қ -> К
    case 0x049B:
      return 0x043A;  // қ -> к
    case 0x04B2:
      return 0x0425;  // Ҳ -> Х
    case 0x04B3:
      return 0x0445;  // ҳ -> х
    default:
      return cp;
  }
}

// Marks a page lacks, as ASCII.
char ascii_fold(char32_t cp) {
  switch (cp) {
    case 0x2013:
    case 0x2014:
    case 0x2212:
      return '-';
    case 0x00AB:
    case 0x00BB:
    case 0x201C:
    case 0x201D:
    case 0x201E:
      return '"';
    case 0x00A0:
      return ' ';
    default:
      return '?';
  }
}

template <std::size_t N>
int lookup(const std::array<Mapping, N>& table, char32_t cp) {
  for (const Mapping& m : table)
    if (m.code_point == cp)
      return m.byte;
  return -1;
}

unsigned char page_byte(char32_t cp, Encoding encoding) {
  if (is_uzbek_apostrophe(cp))  // the backtick among them, though it is ASCII
    return '\'';
  if (cp < 0x80)
    return static_cast<unsigned char>(cp);
  cp = nearest_letter(cp);
  if (encoding == Encoding::Cp1251) {
    if (cp >= 0x0410 && cp <= 0x044F)
      return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
    const int b = lookup(kCp1251, cp);
    return b >= 0 ? static_cast<unsigned char>(b) : static_cast<unsigned char>(ascii_fold(cp));
  }
  if (cp >= 0x0410 && cp <= 0x043F)  // А–п
    return static_cast<unsigned char>(0x80 + (cp - 0x0410));
  if (cp >= 0x0440 && cp <= 0x044F)  // р–я
    return static_cast<unsigned char>(0xE0 + (cp - 0x0440));
  const int b = lookup(kCp866, cp);
  return b >= 0 ? static_cast<unsigned char>(b) : static_cast<unsigned char>(ascii_fold(cp));
}

// The next code point of `text` from `i` (advanced past it); nullopt for an invalid sequence
// (`i` then advanced by one byte).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  if (i + length > text.size()) {
    ++i;
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += length;
  return cp;
}

}  // namespace

std::optional<Encoding> encoding_named(std::string_view name) {
  if (name == "UTF-8")
    return Encoding::Utf8;
  if (name == "CP1251")
    return Encoding::Cp1251;
  if (name == "CP866")
    return Encoding::Cp866;
  return std::nullopt;
}

std::string code_page_command(Encoding encoding) {
  switch (encoding) {
    case Encoding::Cp1251:
      return std::string("\x1b\x74\x2e", 3);
    case Encoding::Cp866:
      return std::string("\x1b\x74\x11", 3);
    case Encoding::Utf8:
      break;
  }
  return {};
}

bool is_uzbek_apostrophe(char32_t cp) {
  return cp == 0x02BB || cp == 0x02BC || cp == 0x2018 || cp == 0x2019 || cp == 0x0060 ||
         cp == 0x00B4;
}

std::string encode_text(std::string_view utf8, Encoding encoding) {
  if (encoding == Encoding::Utf8)
    return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto cp = next_code_point(utf8, i);
    out.push_back(static_cast<char>(cp ? page_byte(*cp, encoding) : '?'));
  }
  return out;
}

}  // namespace tulpor::escpos
