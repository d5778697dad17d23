// Search keys fold letter case for Latin and Cyrillic (Uzbek letters included) and make the Uzbek
// apostrophes one; everything else, invalid UTF-8 too, passes byte for byte. The store's SQL
// function gives the same key.
#include "db/search_fold.h"

#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/sqlite/sqlite.h"

namespace tulpor::db {
namespace {

struct Case {
  const char* what;
  std::string text;
  std::string key;
};

const Case kCases[] = {
    {"ASCII", "Toshmatov BEKZOD 90-12", "toshmatov bekzod 90-12"},
    {"Cyrillic А–Я", "БЕКЗОД Каримов", "бекзод каримов"},
    {"Cyrillic Ѐ–Џ (Ё, Ў)", "ЁЛКИН ЎРОЛ", "ёлкин ўрол"},
    {"Uzbek Ғ Қ Ҳ", "ҒАНИ ҚОДИР ҲАМИД", "ғани қодир ҳамид"},
    {"lower case stays", "ғқҳўё", "ғқҳўё"},
    {"Latin-1 capitals, not ×", "ÀÉÖ×Þ", "àéö×þ"},
    {"Uzbek apostrophes become '", "Oʻgʻil Gʼ ‘a’ `b´", "o'g'il g' 'a' 'b'"},
    {"other scripts and symbols unchanged", "№12 — 😀 中", "№12 — 😀 中"},
    {"invalid UTF-8 bytes unchanged", "A\xC0\x80\xFF\xD0", "a\xC0\x80\xFF\xD0"},
    {"empty", "", ""},
};

TEST(SearchFold, Table) {
  for (const auto& c : kCases)
    EXPECT_EQ(search_fold(c.text), c.key) << c.what;
}

TEST(SearchFold, TheSqlFunctionGivesTheSameKey) {
  Connection c = tulpor::db::sqlite::open(":memory:", Connection::Mode::ReadWrite);
  for (const auto& k : kCases) {
    if (k.text.empty())
      continue;
    auto s = c.prepare("SELECT search_fold(?1)");
    s.bind(1, k.text);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column_text(0), k.key) << k.what;
  }
  EXPECT_EQ(c.query_text("SELECT coalesce(search_fold(NULL), 'null')"), "null");
}

}  // namespace
}  // namespace tulpor::db
