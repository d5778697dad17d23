#include "db/search_fold.h"

#include <cstdint>

namespace tulpor::db {

namespace {

// The code point starting at text[i] and its length in bytes; length 0 for an invalid sequence.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const auto cont = [&](std::size_t k) { return i + k < text.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char lead = b(0);
  if (lead < 0x80)
    return {lead, 1};
  if (lead >= 0xC2 && lead < 0xE0 && cont(1))
    return {static_cast<char32_t>(((lead & 0x1F) << 6) | (b(1) & 0x3F)), 2};
  if (lead >= 0xE0 && lead < 0xF0 && cont(1) && cont(2)) {
    const char32_t cp = ((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return {cp, cp >= 0x800 ? 3u : 0u};
  }
  if (lead >= 0xF0 && lead < 0xF5 && cont(1) && cont(2) && cont(3)) {
    const char32_t cp =
        ((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    return {cp, cp >= 0x10000 && cp <= 0x10FFFF ? 4u : 0u};
  }
  return {0, 0};
}

void encode(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t fold(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z')
    return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)  // À–Þ but ×
    return cp + 0x20;
  if (cp >= 0x410 && cp <= 0x42F)  // А–Я
    return cp + 0x20;
  if (cp >= 0x400 && cp <= 0x40F)  // Ѐ–Џ (Ё, Ў among them)
    return cp + 0x50;
  // Paired Cyrillic letters, capital on the even code point: Ѡ–Ҁ, Ҋ–Ҿ (Ғ Қ Ҳ), Ӑ–ӿ.
  if (((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF) ||
       (cp >= 0x4D0 && cp <= 0x4FF)) &&
      cp % 2 == 0)
    return cp + 1;
  if (cp >= 0x4C1 && cp <= 0x4CE && cp % 2 == 1)  // Ӂ–Ӎ, capital on the odd code point
    return cp + 1;
  if (cp == 0x4C0)  // Ӏ
    return 0x4CF;
  switch (cp) {
    case 0x02BB:  // ʻ modifier letter turned comma (oʻ, gʻ)
    case 0x02BC:  // ʼ modifier letter apostrophe
    case 0x2018:  // ‘
    case 0x2019:  // ’
    case 0x0060:  // `
    case 0x00B4:  // ´
      return U'\'';
    default:
      return cp;
  }
}

}  // namespace

std::string search_fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [cp, length] = decode(text, i);
    if (length == 0) {
      out += text[i++];  // not UTF-8: the byte as it is
      continue;
    }
    encode(out, fold(cp));
    i += length;
  }
  return out;
}
}  // namespace tulpor::db
