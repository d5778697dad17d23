#pragma once
// The ICD-10 classification held in memory: the codes and chapters of server/data/icd10/ (compiled
// into the binary) with their Uzbek, Russian and English titles, and the search the workspace's
// diagnosis picker asks for.
//
// Search: the folded query (any case, any Uzbek apostrophe, Latin or Cyrillic) is matched
//  - as a code: the exact code first ("E11.9", "e119" and "E11,9" are the same), then codes that
//    begin with it, in code order;
//  - as words: every word of the query begins a word of one of the three titles (an Uzbek word
//    typed in Cyrillic is also tried in Latin letters). Titles that begin with the whole query come
//    first, then titles where every word is matched whole, then the rest; within each, 3-character
//    categories before their subdivisions, then code order.
// The cost is bounded whatever the query: at most kMaxQueryBytes of it and kMaxWords words are
// read; words are looked up in a sorted word list (binary search, then the words that begin with
// the query word).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::icd10 {

struct Entry {
  std::string code;     // "A00", "E11.9"
  std::string chapter;  // "I" … "XXII"
  std::string title_uz;
  std::string title_ru;
  std::string title_en;
};

struct Chapter {
  std::string chapter;
  std::string first;
  std::string last;
  std::string title_uz;
  std::string title_ru;
  std::string title_en;
};

inline constexpr std::size_t kMaxQueryBytes = 200;
inline constexpr std::size_t kMaxWords = 8;
inline constexpr std::size_t kDefaultLimit = 20;
inline constexpr std::size_t kMaxLimit = 50;

class Classification {
 public:
  // Parses the two TSV files (a header line first, then one tab-separated row per line); throws
  // std::runtime_error naming the line of a malformed row.
  Classification(std::string_view codes_tsv, std::string_view chapters_tsv);

  // At most `limit` entries (kMaxLimit at most), best first. An empty query finds nothing.
  std::vector<const Entry*> search(std::string_view query, std::size_t limit) const;

  // The entry with this code (any case, with or without the dot); nullptr when there is none.
  const Entry* find(std::string_view code) const;

  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<Chapter>& chapters() const { return chapters_; }

 private:
  struct Word {
    std::string text;
    std::uint32_t entry;
  };
  std::vector<Entry> entries_;              // in code order
  std::vector<std::string> code_keys_;      // folded code without the dot, same order
  std::vector<std::string> folded_titles_;  // per entry: uz, ru, en titles folded, joined by '\n'
  std::vector<Word> words_;                 // every title word of every entry, sorted by text
  std::vector<Chapter> chapters_;
};

// The classification compiled into the server (parsed at first use).
const Classification& classification();

// The folding of codes and title words: search_fold plus "ё" as "е".
std::string fold(std::string_view text);

// Uzbek Cyrillic letters to Uzbek Latin ("қон" → "qon", "ўпка" → "o'pka"); other text unchanged.
std::string uzbek_latin(std::string_view folded);

}  // namespace tulpor::icd10
