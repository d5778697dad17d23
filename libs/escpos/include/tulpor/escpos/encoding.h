#pragma once
// The character set a thermal printer expects. UTF-8 printers take the text as it is; the
// single-byte code pages CP1251 (Windows Cyrillic) and CP866 (DOS Cyrillic) are selected with
// `ESC t n` after the reset and every character becomes one byte of that page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::escpos {

enum class Encoding { Utf8, Cp1251, Cp866 };

// "UTF-8", "CP1251", "CP866" (as stored on a printer record); nullopt for anything else.
std::optional<Encoding> encoding_named(std::string_view name);

// The `ESC t n` that selects the page: n = 46 (WPC1251) or 17 (PC866); empty for UTF-8.
std::string code_page_command(Encoding encoding);

// Uzbek writes oʻ, gʻ and the tutuq belgisi ʼ with several look-alike marks: ʻ ʼ ‘ ’ ` ´. They
// all become the ASCII apostrophe; true when `code_point` is one of them.
bool is_uzbek_apostrophe(char32_t code_point);

// UTF-8 text as bytes for the printer. UTF-8 passes unchanged. For a code page: the Uzbek
// apostrophes become "'", each character its byte on the page; the Uzbek Cyrillic letters the
// pages lack print as their nearest letter (Ғ -> Г, Қ -> К, Ҳ -> Х); a few typographic marks
// fold to ASCII where the page has none (dashes, quotes); anything else, and invalid UTF-8, is
// "?". One code point gives one byte, so line widths counted in code points stay true.
std::string encode_text(std::string_view utf8, Encoding encoding);

}  // namespace tulpor::escpos
