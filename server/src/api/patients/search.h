#pragma once
// The reception search over a clinic's active patients: `q` matches a part of the full name
// (LIKE, so Latin letters in any case), or, when it holds digits, a part of the phone digits.
// Texts of three characters or more (and digit runs of three or more) are looked up in the
// trigram index of migration 0011 first and then checked with the same LIKE, so the index only
// makes it faster; shorter ones read the clinic's name and phone indexes.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tulpor::api::patients {

class PatientSearch {
 public:
  // `q` already trimmed; empty matches every active patient.
  PatientSearch(std::string clinic, std::string q);

  // " FROM patients WHERE ..." with parameters ?1..?6; bind() fills them.
  const std::string& from_where() const { return sql_; }
  void bind(tulpor::db::Statement& s) const;
  // The first parameter number free for the caller.
  static constexpr int kNextParameter = 7;

 private:
  std::string clinic_;
  std::string q_;
  std::string digits_;
  std::string match_;  // the FTS5 query, empty when the index is not used
  std::string sql_;
};

}  // namespace tulpor::api::patients
