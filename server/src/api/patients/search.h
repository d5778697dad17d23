#pragma once
// The reception search over a clinic's active patients: every word of `q` matches a part of the
// name, in any order (the folded key `search_name`, so Latin and Cyrillic letters in any case and
// any Uzbek apostrophe), or, when `q` holds digits, they match a part of the phone digits. Words
// of three characters or more (and digit runs of three or more) are looked up in the trigram
// index (migrations 0011, 0015) first and then checked with the same LIKE, so the index only
// makes it faster; shorter texts read the clinic's patients row by row.
//
// The work is bounded whatever the text: the index is asked for at most kLookupWords words, each
// by at most its first kLookupCharacters characters (the LIKE still checks every word whole), and
// when the index names more candidates than kMaxCandidates, or no fewer than the clinic has
// patients, the clinic's patients are read row by row instead, which then costs less.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/dialect.h"

namespace tulpor::api::patients {

class PatientSearch {
 public:
  // `q` already trimmed; empty matches every active patient. Without `by_phone` the digits of
  // `q` are not looked for in the phones (for members who may not see them), only in the names.
  PatientSearch(std::string clinic, std::string q, bool by_phone = true);

  // Chooses between the index and reading the clinic's rows (see above); before from_where().
  void plan(tulpor::db::Connection& c);
  // Whether plan() chose the index.
  bool indexed() const;

  static constexpr std::size_t kLookupWords = 4;
  static constexpr std::size_t kLookupCharacters = 16;
  static constexpr std::int64_t kMaxCandidates = 2000;

  // " FROM patients WHERE ..." with parameters ?1 up to next_parameter() - 1; bind() fills them.
  const std::string& from_where() const { return sql_; }
  void bind(tulpor::db::Statement& s) const;
  // The first parameter number free for the caller.
  int next_parameter() const;

 private:
  static constexpr int kFirstLookupParameter = 6;
  // The query before plan(): without the index, in the text both engines share.
  void build_sql(tulpor::db::Engine engine = tulpor::db::Engine::Sqlite);
  // Whether the index names few enough rows, fewer than the clinic's, to be worth asking.
  bool index_pays(tulpor::db::Connection& c) const;

  std::string clinic_;
  std::string q_;
  std::string digits_;
  std::string name_patterns_;  // JSON list of the LIKE patterns of the folded words
  // What the index is asked for (empty when it cannot narrow this text) and, once plan() chose
  // it, the engine's lookup.
  std::vector<std::string> name_lookups_;
  std::string phone_lookup_;
  std::optional<tulpor::db::dialect::PatientIndexLookup> lookup_;
  std::string sql_;
};

}  // namespace tulpor::api::patients
