// The ICD-10 search on a small classification: codes before words, the exact code first, words in
// Uzbek (Latin or Cyrillic letters), Russian and English in any case, every word required, the
// result count bounded; and the classification compiled into the server loads.
#include <gtest/gtest.h>

#include "icd10/classification.h"

namespace tulpor::icd10 {
namespace {

constexpr std::string_view kChapters =
    "chapter\tfirst\tlast\ttitle_uz\ttitle_ru\ttitle_en\n"
    "IV\tE00\tE90\tEndokrin kasalliklar\tБолезни эндокринной системы\tEndocrine diseases\n"
    "X\tJ00\tJ99\tNafas olish kasalliklari\tБолезни органов дыхания\tDiseases of the respiratory "
    "system\n";

constexpr std::string_view kCodes =
    "code\tchapter\ttitle_uz\ttitle_ru\ttitle_en\n"
    "E11.9\tIV\tQandli diabet, 2-tip, asoratsiz\tСахарный диабет 2 типа без осложнений\tType 2 "
    "diabetes mellitus without complications\n"
    "E11\tIV\tQandli diabet, 2-tip\tСахарный диабет 2 типа\tType 2 diabetes mellitus\n"
    "E10\tIV\tQandli diabet, 1-tip\tСахарный диабет 1 типа\tType 1 diabetes mellitus\n"
    "E66\tIV\tSemizlik\tОжирение\tObesity\n"
    "J18\tX\tZotiljam, qoʻzgʻatuvchisi aniqlanmagan\tПневмония без уточнения возбудителя\t"
    "Pneumonia, organism unspecified\n"
    "J06\tX\tYuqori nafas yoʻllarining oʻtkir infeksiyalari\tОстрые инфекции верхних дыхательных "
    "путей\tAcute upper respiratory infections\r\n"
    "J45\tX\tBronxial astma\tАстма\tAsthma\n";

std::vector<std::string> codes(const Classification& c, std::string_view q,
                               std::size_t limit = kDefaultLimit) {
  std::vector<std::string> out;
  for (const auto* e : c.search(q, limit))
    out.push_back(e->code);
  return out;
}

TEST(Icd10Search, FindsByCodeAndByWordsInEveryLanguageBestFirst) {
  const Classification c(kCodes, kChapters);
  ASSERT_EQ(c.entries().size(), 7u);
  ASSERT_EQ(c.chapters().size(), 2u);
  struct Case {
    std::string_view query;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // The exact code first (any case, with or without the dot), then codes beginning with it.
      {"E11", {"E11", "E11.9"}},
      {"e11.9", {"E11.9"}},
      {"E119", {"E11.9"}},
      {"e1", {"E10", "E11", "E11.9"}},
      {"J", {"J06", "J18", "J45"}},
      // A code typed on a Cyrillic keyboard layout's look-alike letter.
      {"Е11", {"E11", "E11.9"}},
      // Words: Russian, Uzbek Latin, English, any case; categories before their subdivisions.
      {"диабет", {"E10", "E11", "E11.9"}},
      {"САХАРНЫЙ ДИАБЕТ 2", {"E11", "E11.9"}},
      {"qandli diabet 2", {"E11", "E11.9"}},
      {"Obesity", {"E66"}},
      {"pneum", {"J18"}},
      // Uzbek words typed in Cyrillic letters, and the Uzbek apostrophe in any of its forms.
      {"семизлик", {"E66"}},
      {"қўзғатувчиси", {"J18"}},
      {"qo'zg'atuvchisi", {"J18"}},
      {"yo‘llarining", {"J06"}},
      // Every word must match; a title starting with the query ranks above one that holds it.
      {"astma", {"J45"}},
      {"астма", {"J45"}},
      {"diabet obesity", {}},
      {"инфекции верхних", {"J06"}},
      {"", {}},
      {"   ", {}},
      {"—", {}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(codes(c, k.query), k.expected) << k.query;
}

TEST(Icd10Search, RanksTheTitleThatBeginsWithTheQueryFirstAndBoundsTheResults) {
  constexpr std::string_view kMore =
      "code\tchapter\ttitle_uz\ttitle_ru\ttitle_en\n"
      "A01\tI\tIch terlama\tБрюшной тиф\tTyphoid fever\n"
      "A02\tI\tBoshqa salmonellyoz\tДругие сальмонеллезные инфекции\tOther salmonella "
      "infections\n"
      "A03\tI\tShigellyoz\tШигеллез\tShigellosis\n"
      "A04\tI\tBoshqa bakterial ichak infeksiyalari\tДругие бактериальные кишечные инфекции\t"
      "Other bacterial intestinal infections\n"
      "A05\tI\tInfeksiyalar\tИнфекции\tInfections\n";
  const Classification c(kMore, "chapter\tfirst\tlast\ttitle_uz\ttitle_ru\ttitle_en\n");
  // "Infections" begins A05's title; A04 and A02 hold the word; "infec" is only a prefix.
  EXPECT_EQ(codes(c, "infections"), (std::vector<std::string>{"A05", "A02", "A04"}));
  EXPECT_EQ(codes(c, "инфекц"), (std::vector<std::string>{"A05", "A02", "A04"}));
  EXPECT_EQ(codes(c, "a0", 2), (std::vector<std::string>{"A01", "A02"}));
  EXPECT_EQ(codes(c, "a0", 500).size(), 5u);
  EXPECT_TRUE(codes(c, "a0", 0).empty());
  // A query far longer than any title is cut, not refused; nine words read as eight (the ninth,
  // matching nothing, would empty the result). A whole word ranks above a word's beginning.
  EXPECT_TRUE(codes(c, std::string(10'000, 'x')).empty());
  EXPECT_EQ(codes(c, "ich ich ich ich ich ich ich ich zzz"),
            (std::vector<std::string>{"A01", "A04"}));
  EXPECT_EQ(c.find("a01")->code, "A01");
  EXPECT_EQ(c.find("Z99"), nullptr);
}

TEST(Icd10Search, MalformedRowsAreRefusedWithTheirLine) {
  EXPECT_THROW(Classification("code\tchapter\ttitle_uz\ttitle_ru\ttitle_en\nA00\tI\tVabo\n",
                              "chapter\tfirst\tlast\ttitle_uz\ttitle_ru\ttitle_en\n"),
               std::runtime_error);
}

TEST(Icd10Search, TheCompiledClassificationLoadsWithEveryTitle) {
  const Classification& c = classification();
  ASSERT_GT(c.entries().size(), 100u);
  ASSERT_EQ(c.chapters().size(), 22u);
  for (const auto& e : c.entries()) {
    EXPECT_FALSE(e.title_uz.empty() || e.title_ru.empty() || e.title_en.empty()) << e.code;
    EXPECT_EQ(c.search(e.code, 1).front()->code, e.code) << "the exact code comes first";
  }
}

}  // namespace
}  // namespace tulpor::icd10
