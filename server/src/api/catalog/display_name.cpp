/*
 * Derives a catalog row's display name from its name field, and folds text for the list search.
 * display_name trims a plain text, picks a locale from a multilingual object through i18n_display,
 * or prints a number. fold_for_search decodes UTF-8 by hand, lowers each code point with fold and
 * re-encodes it with append_utf8. Any byte that does not start a whole, well-formed sequence is
 * copied unchanged.
 */
#include "api/catalog/display_name.h"

#include <array>
#include <cstdint>

namespace tulpor::api::catalog {

namespace {

using nlohmann::json;

// Empty text also counts as blank, because find_first_not_of then returns npos.
bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == text.npos;
}

// Strips spaces, tabs, CR and LF from both ends. For "  ab " first is 2 and last is 3, so
// substr(2, 2) gives "ab"; all-blank text gives an empty string.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == text.npos)
    return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string i18n_display(const json& texts) {
  // The preferred locales are tried in this order; an entry that is present but blank or not a
  // text is passed over.
  for (const char* locale : {"uz-Latn", "uz", "ru", "en"}) {
    const auto it = texts.find(locale);
    if (it != texts.end() && it->is_string() && !blank(it->get_ref<const std::string&>()))
      return trimmed(it->get_ref<const std::string&>());
  }
  // The fallback walks the remaining keys in nlohmann::json's sorted key order, so the same object
  // always yields the same name.
  for (const auto& [locale, value] : texts.items())
    if (value.is_string() && !blank(value.get_ref<const std::string&>()))
      return trimmed(value.get_ref<const std::string&>());
  return {};
}

// Lower case of one code point, for the scripts a clinic's names are written in.
char32_t fold(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z')
    return cp + 0x20;
  // U+00D7 lies among these capitals but has no lower case, so it is left alone.
  if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))  // Latin-1 capitals
    return cp + 0x20;
  // In most pairs the capital is the even code point (U+0100 → U+0101). The two runs in
  // odd_capital have the capital on the odd one (U+0139 → U+013A). U+0178 lowers outside the block
  // to U+00FF, and the listed exceptions have no partner here, so they stay as they are.
  if (cp >= 0x100 && cp <= 0x17F) {  // Latin Extended-A: pairs, capital first
    const bool odd_capital = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    if (cp == 0x178)
      return 0xFF;
    if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F)
      return cp;
    if (odd_capital)
      return (cp % 2 == 1) ? cp + 1 : cp;
    return (cp % 2 == 0) ? cp + 1 : cp;
  }
  if (cp >= 0x410 && cp <= 0x42F)  // Cyrillic А-Я
    return cp + 0x20;
  // The lower cases of this run lie 0x50 higher, so U+0401 → U+0451.
  if (cp >= 0x400 && cp <= 0x40F)  // Ѐ-Џ (Ё, Ў, ...)
    return cp + 0x50;
  // In these runs the capital is even and the small letter odd, so an even code point gains one.
  if ((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF))  // Ғ Қ Ҳ and kin
    return (cp % 2 == 0) ? cp + 1 : cp;
  // Every apostrophe form becomes the ASCII one, so "o‘" and "o'" match each other.
  if (cp == 0x2018 || cp == 0x2019 || cp == 0x02BB || cp == 0x02BC || cp == U'`')
    return U'\'';
  return cp;
}

// Encodes one code point in 1 to 4 bytes; U+0451 gives 0xD1 0x91 (0xC0|0x11, then 0x80|0x11).
void append_utf8(std::string& out, char32_t cp) {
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

}  // namespace

// An absent field, or a field that is boolean, null or an array, gives an empty name. A number
// gives its JSON text, so 12 gives "12".
std::string display_name(const EntityRules& rules, const json& fields) {
  const auto it = fields.find(std::string(rules.name_field));
  if (it == fields.end())
    return {};
  if (it->is_string())
    return trimmed(it->get_ref<const std::string&>());
  if (it->is_object())
    return i18n_display(*it);
  if (it->is_number())
    return it->dump();
  return {};
}

std::string fold_for_search(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte sets the sequence length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3
    // and 11110xxx gives 4. A continuation byte or any other byte gives 0.
    std::size_t len = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 0;
    // A bad lead byte, or a sequence cut off by the end of the text, is copied as one byte and the
    // scan moves on by one.
    if (len == 0 || i + len > text.size()) {
      out += text[i++];
      continue;
    }
    // Keeps the payload bits of the lead byte; each continuation byte then adds six more bits.
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // When a non-continuation byte appears, only the lead byte is copied. The following byte is
    // then examined afresh as a possible lead.
    if (!valid) {
      out += text[i++];
      continue;
    }
    append_utf8(out, fold(cp));
    i += len;
  }
  return out;
}

}  // namespace tulpor::api::catalog
