/*
 * Parses a channel's filter text into a RowFilter and tests rows against it. The text is split at
 * top-level commas into conditions of the form column=[not.]op.operand, where op is eq, neq or in,
 * and a row matches only when every condition holds. Values are compared as text: column_text
 * renders numbers and booleans with dump, so a column holding 5 matches eq.5 and true matches
 * eq.true.
 */
#include "realtime/row_filter.h"

#include <algorithm>

namespace tulpor::realtime {

namespace {

bool is_identifier(std::string_view s) {
  // At most 63 characters: a letter or underscore first, then letters, digits or underscores.
  if (s.empty() || s.size() > 63)
    return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(s[0]))
    return false;
  return std::all_of(s.begin(), s.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// Splits at commas outside double quotes and parentheses; nullopt when quotes or parentheses do
// not balance.
std::optional<std::vector<std::string_view>> split_top(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a backslash skips the next character, so a backslash-quote does not end the
      // quoted part.
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0)
        return std::nullopt;
    } else if (c == ',' && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (quoted || depth != 0)
    return std::nullopt;
  // The last part is taken after the loop, so "a,b" gives two parts and "" gives a single empty
  // part.
  parts.push_back(text.substr(start));
  return parts;
}

// A value, unquoted when it is in double quotes; nullopt when a quote is left open or text
// follows the closing quote.
std::optional<std::string> value_of(std::string_view raw) {
  // Unquoted text is kept as is, backslashes included; only quoted text has its escapes removed,
  // so the quoted text "x,y" gives x,y.
  if (raw.empty() || raw.front() != '"')
    return std::string(raw);
  std::string out;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\') {
      if (++i >= raw.size())
        return std::nullopt;
      out += raw[i];
    } else if (c == '"') {
      if (i + 1 != raw.size())
        return std::nullopt;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

std::optional<Condition> parse_condition(std::string_view text, std::string& error) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) {
    error = "'=' yo'q";
    return std::nullopt;
  }
  Condition c;
  c.column = std::string(text.substr(0, eq));
  if (!is_identifier(c.column)) {
    error = "ustun nomi noto'g'ri";
    return std::nullopt;
  }
  std::string_view rest = text.substr(eq + 1);
  // not. is removed before the operator, so status=not.eq.done matches rows whose status is
  // present and is not done.
  if (rest.starts_with("not.")) {
    c.negated = true;
    rest.remove_prefix(4);
  }
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos) {
    error = "amal yo'q";
    return std::nullopt;
  }
  const std::string_view op = rest.substr(0, dot);
  const std::string_view operand = rest.substr(dot + 1);
  if (op == "eq" || op == "neq") {
    c.op = op == "eq" ? Condition::Op::Eq : Condition::Op::Neq;
    auto v = value_of(operand);
    if (!v) {
      error = "qiymat noto'g'ri";
      return std::nullopt;
    }
    c.values.push_back(std::move(*v));
    return c;
  }
  if (op == "in") {
    c.op = Condition::Op::In;
    // in needs parentheses: id=in.(1,2,"a,b") gives the values 1, 2 and a,b.
    if (operand.size() < 2 || operand.front() != '(' || operand.back() != ')') {
      error = "ro'yxat qavs ichida bo'lishi kerak";
      return std::nullopt;
    }
    const auto items = split_top(operand.substr(1, operand.size() - 2));
    if (!items) {
      error = "ro'yxat noto'g'ri";
      return std::nullopt;
    }
    for (auto item : *items) {
      auto v = value_of(item);
      // Empty items are refused, so in.() and in.(1,,2) both fail.
      if (!v || item.empty()) {
        error = "ro'yxat noto'g'ri";
        return std::nullopt;
      }
      c.values.push_back(std::move(*v));
    }
    return c;
  }
  error = "qo'llab-quvvatlanmaydigan amal '" + std::string(op) + "'";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> column_text(const nlohmann::json& record, const std::string& column) {
  if (!record.is_object())
    return std::nullopt;
  const auto it = record.find(column);
  if (it == record.end())
    return std::nullopt;
  if (it->is_string())
    return it->get<std::string>();
  // dump renders 5 as "5", 1.5 as "1.5" and true as "true"; null, arrays and objects give nullopt.
  if (it->is_number() || it->is_boolean())
    return it->dump();
  return std::nullopt;
}

bool RowFilter::matches(const nlohmann::json& record) const {
  for (const auto& c : conditions) {
    const auto value = column_text(record, c.column);
    // A missing, null or non-scalar column fails the condition even when it is negated.
    if (!value)
      return false;
    bool hit = false;
    switch (c.op) {
      case Condition::Op::Eq:
      case Condition::Op::In:
        hit = std::find(c.values.begin(), c.values.end(), *value) != c.values.end();
        break;
      case Condition::Op::Neq:
        // neq keeps its one value at front(), so not.neq behaves as eq.
        hit = *value != c.values.front();
        break;
    }
    // hit must differ from negated: a plain condition needs a hit, a negated one needs a miss.
    if (hit == c.negated)
      return false;
  }
  return true;
}

FilterParse parse_filter(std::string_view text) {
  FilterParse out;
  // Empty text gives a filter with no conditions, which matches every row.
  if (text.empty()) {
    out.filter = RowFilter{};
    return out;
  }
  const auto parts = split_top(text);
  if (!parts) {
    out.error = "qo'shtirnoq yoki qavslar yopilmagan";
    return out;
  }
  RowFilter filter;
  for (auto part : *parts) {
    // The first failing condition's message stays in out.error, and out.filter stays empty.
    auto c = parse_condition(part, out.error);
    if (!c)
      return out;
    filter.conditions.push_back(std::move(*c));
  }
  out.filter = std::move(filter);
  return out;
}

}  // namespace tulpor::realtime
