#pragma once
// The folding of search keys: the same text in any letter case and with any of the apostrophes
// Uzbek is written with gives the same key. SQLite's lower() and LIKE fold ASCII letters only, so
// keys are folded here, in code, and compared exactly.
//
// - letters to lower case: ASCII, Latin-1 (À–Þ), Cyrillic (А–Я, Ѐ–Џ, and the paired letters of
//   U+0460–U+04FF such as Ғ Қ Ҳ Ў);
// - the Uzbek letter apostrophes ʻ ʼ ‘ ’ ` ´ to the ASCII apostrophe ';
// - every other byte unchanged (invalid UTF-8 too).
//
// Each SQLite connection of the store also knows it as the SQL function search_fold(text), for
// migrations that fold the keys already stored (db/sqlite/).

#include <string>
#include <string_view>

namespace tulpor::db {

std::string search_fold(std::string_view text);

}  // namespace tulpor::db
