#include "api/patients/search.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/body_fields.h"
#include "api/request_params.h"
#include "db/dialect.h"
#include "db/search_fold.h"

namespace tulpor::api::patients {

namespace {

// Trigrams need three characters; shorter texts cannot be looked up in the index.
constexpr std::size_t kTrigram = 3;

std::string digits_of(std::string_view text) {
  std::string out;
  for (const char ch : text)
    if (ch >= '0' && ch <= '9')
      out += ch;
  return out;
}

// The words of a text, split at spaces and tabs.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto start = text.find_first_not_of(" \t", i);
    if (start == std::string_view::npos)
      break;
    const auto end = std::min(text.find_first_of(" \t", start), text.size());
    out.emplace_back(text.substr(start, end - start));
    i = end;
  }
  return out;
}

// The first `n` characters of a UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t n) {
  std::size_t at = 0, count = 0;
  while (at < text.size()) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == n)
      break;
    ++at;
  }
  return text.substr(0, at);
}

}  // namespace

PatientSearch::PatientSearch(std::string clinic, std::string q, bool by_phone)
    : clinic_(std::move(clinic)), q_(std::move(q)), digits_(by_phone ? digits_of(q_) : "") {
  // Every word of the text must be in the name, in any order and any letter case: "Bekzod
  // Toshmatov" finds "Toshmatov Bekzod Anvarovich", "бекзод" finds "Бекзод".
  nlohmann::json patterns = nlohmann::json::array();
  std::vector<std::string> lookups;
  for (const auto& word : words_of(tulpor::db::search_fold(q_))) {
    patterns.push_back(contains_pattern(word));
    if (utf8_length(word) >= kTrigram)
      lookups.emplace_back(first_characters(word, kLookupCharacters));
  }
  name_patterns_ = patterns.dump();
  // The longest words narrow the most; the others are left to the LIKE.
  std::stable_sort(lookups.begin(), lookups.end(),
                   [](const auto& a, const auto& b) { return utf8_length(a) > utf8_length(b); });
  if (lookups.size() > kLookupWords)
    lookups.resize(kLookupWords);
  // The index narrows the rows when every way the text can match has a trigram to look up: the
  // name by its longer words (the shorter ones are checked by LIKE), the phone by its digits.
  if (!lookups.empty() && (digits_.empty() || digits_.size() >= kTrigram)) {
    name_lookups_ = std::move(lookups);
    phone_lookup_ = std::string(first_characters(digits_, kLookupCharacters));
  }
  build_sql();
}

void PatientSearch::plan(tulpor::db::Connection& c) {
  lookup_.reset();
  if (!name_lookups_.empty()) {
    lookup_ = tulpor::db::dialect::patient_index_lookup(c.engine(), name_lookups_, phone_lookup_,
                                                        kFirstLookupParameter);
    if (lookup_->count_first && !index_pays(c))
      lookup_.reset();
  }
  build_sql(c.engine());
}

bool PatientSearch::index_pays(tulpor::db::Connection& c) const {
  // Both counts stop early: at most one more than the bound (or than the hits) is read.
  auto hits = c.prepare(lookup_->count_sql);
  hits.bind(1, lookup_->count_lookup).bind(2, kMaxCandidates + 1);
  hits.step();
  const std::int64_t candidates = hits.column_int(0);
  if (candidates > kMaxCandidates)
    return false;
  auto rows = c.prepare(
      "SELECT count(*) FROM (SELECT 1 FROM patients WHERE clinic_id = ?1 AND archived_at IS NULL "
      "LIMIT ?2) AS active");
  rows.bind(1, clinic_).bind(2, candidates + 1);
  rows.step();
  return rows.column_int(0) > candidates;
}

void PatientSearch::build_sql(tulpor::db::Engine engine) {
  sql_ = lookup_ ? " FROM patients WHERE " + lookup_->clinic_term
                 : std::string(" FROM patients WHERE clinic_id = ?1");
  sql_ += " AND archived_at IS NULL AND (?2 = '' OR NOT EXISTS (SELECT 1 FROM " +
          tulpor::db::dialect::json_array_values(engine, "?3", "w") +
          " WHERE patients.search_name NOT LIKE w.value ESCAPE '\\') OR (?4 <> '' AND "
          "phone_digits LIKE ?5 ESCAPE '\\'))";
  if (lookup_)
    sql_ += " AND " + lookup_->condition;
}

int PatientSearch::next_parameter() const {
  return kFirstLookupParameter + (lookup_ ? static_cast<int>(lookup_->binds.size()) : 0);
}

void PatientSearch::bind(tulpor::db::Statement& s) const {
  s.bind(1, clinic_).bind(2, q_).bind(3, name_patterns_).bind(4, digits_);
  s.bind(5, contains_pattern(digits_));
  if (lookup_) {
    int n = kFirstLookupParameter;
    for (const auto& value : lookup_->binds)
      s.bind(n++, value);
  }
}

bool PatientSearch::indexed() const {
  return lookup_.has_value();
}

}  // namespace tulpor::api::patients
