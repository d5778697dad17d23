#include "api/patients/search.h"

#include "api/body_fields.h"
#include "api/request_params.h"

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

// An FTS5 phrase of the text as typed, limited to one column.
std::string column_phrase(std::string_view column, std::string_view text) {
  std::string out(column);
  out += " : \"";
  for (const char ch : text) {
    out += ch;
    if (ch == '"')
      out += '"';
  }
  out += '"';
  return out;
}

}  // namespace

PatientSearch::PatientSearch(std::string clinic, std::string q)
    : clinic_(std::move(clinic)), q_(std::move(q)), digits_(digits_of(q_)) {
  const bool indexed =
      utf8_length(q_) >= kTrigram && (digits_.empty() || digits_.size() >= kTrigram);
  if (indexed) {
    match_ = column_phrase("full_name", q_);
    if (!digits_.empty())
      match_ += " OR " + column_phrase("phone_digits", digits_);
  }
  // With the index, the clinic term is written "+clinic_id" so SQLite does not walk the clinic's
  // name index (all its patients) and test each one against the index hits; it starts from the
  // hits instead and looks each up by its key.
  sql_ = indexed ? " FROM patients WHERE +clinic_id = ?1" : " FROM patients WHERE clinic_id = ?1";
  sql_ +=
      " AND archived_at IS NULL AND (?2 = '' OR full_name LIKE ?3 ESCAPE '\\' OR (?4 <> '' AND "
      "phone_digits LIKE ?5 ESCAPE '\\'))";
  if (indexed) {
    sql_ +=
        " AND id IN (SELECT k.patient_id FROM patient_search_keys k WHERE k.doc IN "
        "(SELECT rowid FROM patient_search WHERE patient_search MATCH ?6))";
  } else {
    sql_ += " AND ?6 = ''";
  }
}

void PatientSearch::bind(tulpor::db::Statement& s) const {
  s.bind(1, clinic_).bind(2, q_).bind(3, contains_pattern(q_)).bind(4, digits_);
  s.bind(5, contains_pattern(digits_)).bind(6, match_);
}

}  // namespace tulpor::api::patients
