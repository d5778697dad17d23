#pragma once
// The `filter` of a postgres_changes binding: conditions `column=op.value` joined by commas (all
// must hold). Operators: eq, neq and in with a parenthesised list, `in.(a,b)`; any of them may be
// negated with a `not.` prefix. A value with a comma or parenthesis is written in double quotes
// (`name=eq."a,b"`, backslash escapes the quote). Values are compared with the record's column
// as text (an integer as its decimal digits); a NULL or missing column matches nothing.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::realtime {

struct Condition {
  enum class Op { Eq, Neq, In };
  std::string column;
  Op op = Op::Eq;
  bool negated = false;
  std::vector<std::string> values;  // one for eq/neq
};

struct RowFilter {
  std::vector<Condition> conditions;  // empty: every row
  bool matches(const nlohmann::json& record) const;
};

struct FilterParse {
  std::optional<RowFilter> filter;
  std::string error;  // why it was refused, when filter is empty
};

FilterParse parse_filter(std::string_view text);

// The column's value as the text a filter compares with; nullopt for NULL, a missing column or
// a value that is not a scalar.
std::optional<std::string> column_text(const nlohmann::json& record, const std::string& column);

}  // namespace tulpor::realtime
