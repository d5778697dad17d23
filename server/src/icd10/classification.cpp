/*
 * Builds the in-memory ICD-10 classification from two TSV texts and answers code lookups and
 * ranked searches over it. The constructor parses both tables, sorts entries by code key, then
 * derives the indexes that search reads: code_keys_ in the same order for bisecting code prefixes,
 * folded_titles_ with one normalised title per line, and words_ sorted by text then entry for
 * word-prefix lookups. Queries and titles pass through the same fold and words_of, so their words
 * compare byte for byte. classification() builds the one shared instance from the compiled-in
 * texts.
 */
#include "icd10/classification.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "db/search_fold.h"

namespace tulpor::icd10::detail {
std::string_view codes_tsv();
std::string_view chapters_tsv();
}  // namespace tulpor::icd10::detail

namespace tulpor::icd10 {

namespace {

// Keeps empty pieces: "a\t\tb" gives three, an empty text gives one empty piece, and a trailing
// separator gives an empty last piece, so rows_of can count cells exactly.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      return out;
    start = end + 1;
  }
}

// The data rows of a TSV text (the header line skipped), each split into exactly `columns` cells.
std::vector<std::vector<std::string_view>> rows_of(std::string_view tsv, std::size_t columns,
                                                   std::string_view name) {
  std::vector<std::vector<std::string_view>> out;
  // Blank lines are counted too, so an error names the line as it stands in the file.
  std::size_t line_no = 0;
  for (auto line : split(tsv, '\n')) {
    ++line_no;
    // A trailing CR is dropped so CRLF files parse like LF ones.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line_no == 1 || line.empty())
      continue;
    auto cells = split(line, '\t');
    // A wrong cell count or an empty first cell aborts the whole parse instead of loading part of
    // a table.
    if (cells.size() != columns || cells[0].empty())
      throw std::runtime_error(std::string(name) + ": line " + std::to_string(line_no) +
                               " does not have " + std::to_string(columns) + " cells");
    out.push_back(std::move(cells));
  }
  return out;
}

// The code point at `i` of UTF-8 text and its length in bytes (an invalid byte is itself).
std::pair<char32_t, std::size_t> code_point(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  if (b >= 0xC0 && b < 0xE0 && cont(1))
    return {static_cast<char32_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F)), 2};
  if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2))
    return {
        static_cast<char32_t>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)),
        3};
  if (b >= 0xF0 && cont(1) && cont(2) && cont(3))
    return {static_cast<char32_t>(((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) |
                                  ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F)),
            4};
  return {b, 1};
}

// Above ASCII, every code point from U+00C0 is a letter except the four symbols and the
// punctuation block, so Cyrillic and accented Latin form words while U+0080 to U+00BF do not.
bool is_word_char(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'';
  if (c == 0xAB || c == 0xBB || c == 0xD7 || c == 0xF7)  // « » × ÷
    return false;
  if (c >= 0x2000 && c <= 0x206F)  // dashes, quotes, bullets
    return false;
  return c >= 0xC0;
}

// The words of folded text: runs of letters, digits and inner apostrophes.
std::vector<std::string> words_of(std::string_view folded) {
  std::vector<std::string> out;
  std::string current;
  const auto flush = [&] {
    // Apostrophes count only inside a word: "'qon'" becomes "qon", and apostrophes alone yield no
    // word.
    while (!current.empty() && current.front() == '\'')
      current.erase(current.begin());
    while (!current.empty() && current.back() == '\'')
      current.pop_back();
    if (!current.empty())
      out.push_back(std::move(current));
    // A moved-from string is valid but unspecified, so the clear makes the next word start empty.
    current.clear();
  };
  for (std::size_t i = 0; i < folded.size();) {
    const auto [c, n] = code_point(folded, i);
    if (is_word_char(c))
      current.append(folded.substr(i, n));
    else
      flush();
    i += n;
  }
  flush();
  return out;
}

// The key of a code: folded, without the dot (or a comma typed for it) and spaces.
std::string code_key(std::string_view folded) {
  // "e11.9", "e11,9" and "e11 9" all become "e119", the form stored in code_keys_.
  std::string out;
  for (const char c : folded)
    if (c != '.' && c != ',' && c != ' ')
      out.push_back(c);
  return out;
}

// "a", "e11", "e119": a letter and digits (what a code key can begin with).
bool looks_like_code(std::string_view key) {
  // Expects folded, lowercase input. Letters are also allowed from the fourth character on: "e11a"
  // passes, "ea" fails at its second character.
  if (key.empty() || key.size() > 8 || key[0] < 'a' || key[0] > 'z')
    return false;
  for (std::size_t i = 1; i < key.size(); ++i)
    if (!((key[i] >= '0' && key[i] <= '9') || (i >= 3 && key[i] >= 'a' && key[i] <= 'z')))
      return false;
  return true;
}

// The words of a query joined by single spaces (to compare with the start of a title).
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty())
      out.push_back(' ');
    out += w;
  }
  return out;
}

// Folded title text with every run of non-word characters as one space.
std::string normalised(std::string_view folded) {
  return joined(words_of(folded));
}

}  // namespace

std::string fold(std::string_view text) {
  std::string folded = tulpor::db::search_fold(text);
  // ё (U+0451) reads as е (U+0435): Russian writes either.
  for (std::size_t i = 0; i + 1 < folded.size(); ++i)
    if (static_cast<unsigned char>(folded[i]) == 0xD1 &&
        static_cast<unsigned char>(folded[i + 1]) == 0x91) {
      // One two-byte sequence replaces another, so the length and every later index stay the same.
      folded[i] = static_cast<char>(0xD0);
      folded[i + 1] = static_cast<char>(0xB5);
    }
  return folded;
}

// One letter may give several Latin characters (ш gives "sh") or none (ь); anything not in the
// table is copied as is.
std::string uzbek_latin(std::string_view folded) {
  static const std::unordered_map<char32_t, std::string_view> kLetters = {
      {U'а', "a"},  {U'б', "b"},  {U'в', "v"},  {U'г', "g"},  {U'д', "d"}, {U'е', "e"},
      {U'ё', "yo"}, {U'ж', "j"},  {U'з', "z"},  {U'и', "i"},  {U'й', "y"}, {U'к', "k"},
      {U'л', "l"},  {U'м', "m"},  {U'н', "n"},  {U'о', "o"},  {U'п', "p"}, {U'р', "r"},
      {U'с', "s"},  {U'т', "t"},  {U'у', "u"},  {U'ф', "f"},  {U'х', "x"}, {U'ц', "ts"},
      {U'ч', "ch"}, {U'ш', "sh"}, {U'щ', "sh"}, {U'ъ', "'"},  {U'ы', "i"}, {U'ь', ""},
      {U'э', "e"},  {U'ю', "yu"}, {U'я', "ya"}, {U'ў', "o'"}, {U'қ', "q"}, {U'ғ', "g'"},
      {U'ҳ', "h"}};
  std::string out;
  for (std::size_t i = 0; i < folded.size();) {
    const auto [c, n] = code_point(folded, i);
    const auto it = kLetters.find(c);
    if (it != kLetters.end())
      out += it->second;
    else
      out.append(folded.substr(i, n));
    i += n;
  }
  return out;
}

Classification::Classification(std::string_view codes_tsv, std::string_view chapters_tsv) {
  for (const auto& row : rows_of(chapters_tsv, 6, "chapters.tsv"))
    chapters_.push_back({std::string(row[0]), std::string(row[1]), std::string(row[2]),
                         std::string(row[3]), std::string(row[4]), std::string(row[5])});
  for (const auto& row : rows_of(codes_tsv, 5, "codes.tsv"))
    entries_.push_back({std::string(row[0]), std::string(row[1]), std::string(row[2]),
                        std::string(row[3]), std::string(row[4])});
  // In the order of the code keys, which the code-prefix lookup bisects.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return code_key(fold(a.code)) < code_key(fold(b.code));
  });
  // Index i is shared by entries_, code_keys_ and folded_titles_, and words_ stores it to point
  // back at its entry.
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    code_keys_.push_back(code_key(fold(e.code)));
    std::string titles;
    for (const auto* title : {&e.title_uz, &e.title_ru, &e.title_en}) {
      const std::string folded = fold(*title);
      for (auto& w : words_of(folded))
        words_.push_back({std::move(w), i});
      titles += normalised(folded);
      titles.push_back('\n');
    }
    folded_titles_.push_back(std::move(titles));
  }
  // Sorting by text lets search bisect, and sorting by entry within a text puts duplicates
  // together so a word found in several titles of one entry is kept once.
  std::sort(words_.begin(), words_.end(), [](const Word& a, const Word& b) {
    return a.text != b.text ? a.text < b.text : a.entry < b.entry;
  });
  words_.erase(std::unique(words_.begin(), words_.end(),
                           [](const Word& a, const Word& b) {
                             return a.text == b.text && a.entry == b.entry;
                           }),
               words_.end());
}

const Entry* Classification::find(std::string_view code) const {
  const std::string key = code_key(fold(code));
  // Compares the same code_key(fold(...)) form the constructor stored.
  for (std::size_t i = 0; i < code_keys_.size(); ++i)
    if (code_keys_[i] == key)
      return &entries_[i];
  return nullptr;
}

std::vector<const Entry*> Classification::search(std::string_view query, std::size_t limit) const {
  limit = std::min(limit, kMaxLimit);
  if (query.size() > kMaxQueryBytes) {
    query = query.substr(0, kMaxQueryBytes);
    // Never cut a letter in two.
    while (!query.empty() && (static_cast<unsigned char>(query.back()) & 0xC0) == 0x80)
      query.remove_suffix(1);
    // With the continuation bytes gone, a lead byte left at the end would begin an incomplete
    // letter, so it goes too.
    if (!query.empty() && static_cast<unsigned char>(query.back()) >= 0xC0)
      query.remove_suffix(1);
  }
  const std::string folded = fold(query);
  std::vector<std::string> words = words_of(folded);
  // Capping the words also keeps the per-word bit masks below within 16 bits.
  if (words.size() > kMaxWords)
    words.resize(kMaxWords);
  // A query of separators alone has no words and finds nothing, even as a code.
  if (words.empty() || limit == 0)
    return {};

  // Each form of the query: as typed, and in Uzbek Latin letters when that differs.
  std::vector<std::vector<std::string>> forms = {words};
  {
    std::vector<std::string> latin;
    for (const auto& w : words)
      latin.push_back(uzbek_latin(w));
    // E.g. "қон" adds the form "qon"; an all-Latin query keeps a single form.
    if (latin != words)
      forms.push_back(std::move(latin));
  }

  // Lower is better; an entry keeps the smallest tier any test gives it, and kNone marks it as not
  // found.
  enum Tier : std::uint8_t {
    kExactCode,
    kCodePrefix,
    kTitleStart,
    kWholeWords,
    kWordPrefixes,
    kNone
  };
  std::vector<std::uint8_t> tier(entries_.size(), kNone);

  for (const auto& form : forms) {
    // Keying the joined words removes the spaces, so "e11 9" typed as two words is still tried as
    // e119.
    const std::string key = code_key(joined(form));
    if (!looks_like_code(key))
      continue;
    const auto first = std::lower_bound(code_keys_.begin(), code_keys_.end(), key);
    for (auto it = first; it != code_keys_.end() && it->starts_with(key); ++it) {
      const auto i = static_cast<std::size_t>(it - code_keys_.begin());
      tier[i] = std::min<std::uint8_t>(tier[i], *it == key ? kExactCode : kCodePrefix);
    }
  }

  // With 3 words all is 0b111 = 7; an entry reaches a word tier only when matched equals all.
  const std::uint16_t all = static_cast<std::uint16_t>((1u << words.size()) - 1);
  std::vector<std::uint16_t> matched(entries_.size(), 0), whole(entries_.size(), 0);
  for (std::size_t w = 0; w < words.size(); ++w) {
    const auto bit = static_cast<std::uint16_t>(1u << w);
    for (std::size_t f = 0; f < forms.size(); ++f) {
      const std::string& text = forms[f][w];
      if (f > 0 && text == forms[0][w])
        continue;
      auto it = std::lower_bound(words_.begin(), words_.end(), text,
                                 [](const Word& a, const std::string& t) { return a.text < t; });
      // Every title word beginning with the query word follows the lower bound, so "qand" marks
      // "qand" and "qandli"; equal length after the prefix test means a whole word.
      for (; it != words_.end() && it->text.starts_with(text); ++it) {
        matched[it->entry] |= bit;
        if (it->text.size() == text.size())
          whole[it->entry] |= bit;
      }
    }
  }

  std::vector<std::string> phrases;
  for (const auto& form : forms)
    phrases.push_back(joined(form));
  std::vector<std::uint32_t> found;
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    if (matched[i] == all) {
      std::uint8_t t = whole[i] == all ? kWholeWords : kWordPrefixes;
      const std::string_view titles = folded_titles_[i];
      for (const auto& phrase : phrases)
        for (std::size_t start = 0; start < titles.size();) {
          if (titles.substr(start).starts_with(phrase))
            t = kTitleStart;
          const auto end = titles.find('\n', start);
          start = end == std::string_view::npos ? titles.size() : end + 1;
        }
      tier[i] = std::min(tier[i], t);
    }
    if (tier[i] != kNone)
      found.push_back(i);
  }

  const auto better = [&](std::uint32_t a, std::uint32_t b) {
    if (tier[a] != tier[b])
      return tier[a] < tier[b];
    const bool a_category = entries_[a].code.size() <= 3, b_category = entries_[b].code.size() <= 3;
    if (a_category != b_category)
      return a_category;
    // Index order is code order because entries_ was sorted by code key.
    return a < b;
  };
  // Only the first n are ordered, so the sorting cost follows the limit.
  const std::size_t n = std::min(limit, found.size());
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(),
                    better);
  std::vector<const Entry*> out;
  for (std::size_t k = 0; k < n; ++k)
    out.push_back(&entries_[found[k]]);
  return out;
}

const Classification& classification() {
  // A static local is initialised once even with concurrent first callers; if the parse throws,
  // the next call tries again.
  static const Classification c(detail::codes_tsv(), detail::chapters_tsv());
  return c;
}

}  // namespace tulpor::icd10
