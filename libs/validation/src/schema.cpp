/*
 * Checks a JSON value against a subset of JSON Schema and builds the value to keep as it goes.
 * Checker::check tries anyOf, then enum, then type, and then the rules for strings, numbers,
 * arrays and objects. It recurses with one shared path stack that is pushed before each child and
 * popped after, so each Issue records where it arose. Patterns made of one negated ASCII class are
 * tested with a bitset, and other patterns are compiled once per Checker into std::regex.
 */
#include "schema.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>

namespace tulpor::validation::detail {

namespace {

using nlohmann::json;

// The JSON Schema type name of a value; "integer" for a number without a fraction.
bool has_type(const json& value, const std::string& type) {
  if (type == "null")
    return value.is_null();
  if (type == "boolean")
    return value.is_boolean();
  if (type == "string")
    return value.is_string();
  if (type == "array")
    return value.is_array();
  if (type == "object")
    return value.is_object();
  // A number must also be finite, so a json holding infinity or NaN is not a number.
  if (type == "number")
    return value.is_number() && std::isfinite(value.get<double>());
  // 3 and 3.0 count as integers and 3.5 does not; nlohmann's integer test covers both signed and
  // unsigned values.
  if (type == "integer") {
    if (value.is_number_integer())
      return true;
    if (!value.is_number_float())
      return false;
    const double d = value.get<double>();
    return std::isfinite(d) && std::trunc(d) == d;
  }
  return false;
}

bool matches_type(const json& schema, const json& value) {
  const auto it = schema.find("type");
  // A schema without a type accepts any value, and a list of types accepts a value that matches
  // any entry.
  if (it == schema.end())
    return true;
  if (it->is_string())
    return has_type(value, it->get<std::string>());
  for (const auto& t : *it)
    if (has_type(value, t.get<std::string>()))
      return true;
  return false;
}

// The rule kind for a value of the wrong type: the first non-null type the schema names.
std::string type_kind(const json& schema) {
  // For example, ["null","string"] gives "string", so a nullable text field given a number reports
  // the message for the string rule.
  const auto& type = schema.at("type");
  if (type.is_string())
    return type.get<std::string>();
  for (const auto& t : type)
    if (t != "null")
      return t.get<std::string>();
  return "null";
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'a' && ch <= 'f')
    return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F')
    return ch - 'A' + 10;
  return -1;
}

// "\xHH" at `at` of `source`: the byte, advancing `at`; -1 when something else is there.
int hex_escape(std::string_view source, std::size_t& at) {
  // The four characters must be a backslash, x and two hex digits in either case. "\x4A" gives 4 *
  // 16 + 10 = 74 and moves at past the escape; on failure at is left where it was.
  if (at + 4 > source.size() || source[at] != '\\' || source[at + 1] != 'x')
    return -1;
  const int hi = hex_digit(source[at + 2]), lo = hex_digit(source[at + 3]);
  if (hi < 0 || lo < 0)
    return -1;
  at += 4;
  return hi * 16 + lo;
}

bool is_null_schema(const json& schema) {
  const auto it = schema.find("type");
  return it != schema.end() && *it == "null";
}

}  // namespace

std::string Messages::rule(const std::string& kind, const json* n) const {
  const auto it = rules.find(kind);
  // An unknown kind returns the kind itself as its text.
  std::string text = it == rules.end() ? kind : it->second;
  if (n) {
    // Only the first {n} is replaced. A float prints through std::to_string with six decimals, so
    // 0.5 reads 0.500000, while an integer prints as dumped, so 5 reads 5.
    const auto at = text.find("{n}");
    if (at != std::string::npos)
      text.replace(at, 3, n->is_number_float() ? std::to_string(n->get<double>()) : n->dump());
  }
  return text;
}

// Counts UTF-16 code units, the length a JavaScript string reports. Each lead byte counts once and
// a four-byte lead counts twice. So "a", then a two-byte letter, then a four-byte character is 1 +
// 1 + 2 = 4 units, though it is 7 bytes.
std::size_t utf16_length(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80)
      continue;                     // a continuation byte
    units += byte >= 0xF0 ? 2 : 1;  // four-byte sequences are surrogate pairs in UTF-16
  }
  return units;
}

std::optional<std::bitset<128>> excluded_ascii(std::string_view source) {
  // Only the exact shape ^[^ ... ]*$ with a non-empty class is recognised; anything else returns
  // nullopt and is left to std::regex.
  constexpr std::string_view head = "^[^", tail = "]*$";
  if (source.size() <= head.size() + tail.size() || !source.starts_with(head) ||
      !source.ends_with(tail))
    return std::nullopt;
  const std::string_view set =
      source.substr(head.size(), source.size() - head.size() - tail.size());
  std::bitset<128> out;
  std::size_t at = 0;
  // Each element is either one \xHH escape or a range \xHH-\xHH; "\x00-\x1F" sets bits 0 through
  // 31. A bad escape, a reversed range or a code of 128 or more gives up on the whole pattern.
  // Returning at once also keeps the loop from spinning, since a failed escape does not move at.
  while (at < set.size()) {
    const int first = hex_escape(set, at);
    int last = first;
    if (at < set.size() && set[at] == '-') {
      ++at;
      last = hex_escape(set, at);
    }
    if (first < 0 || last < first || last >= 128)
      return std::nullopt;
    for (int ch = first; ch <= last; ++ch)
      out.set(static_cast<std::size_t>(ch));
  }
  return out;
}

const std::optional<std::bitset<128>>& Checker::excluded_for(const std::string& source) {
  auto it = excluded_.find(source);
  // A nullopt result is cached too, so a pattern that is not a simple class is examined only once
  // per Checker.
  if (it == excluded_.end())
    it = excluded_.emplace(source, excluded_ascii(source)).first;
  return it->second;
}

const std::regex& Checker::regex_for(const std::string& source) {
  auto it = regexes_.find(source);
  if (it == regexes_.end())
    it = regexes_.emplace(source, std::regex(source, std::regex::ECMAScript)).first;
  return it->second;
}

void Checker::check_string(const json& schema, const std::string& text,
                           const std::vector<json>& path, std::vector<Issue>& issues) {
  // Lengths are measured in UTF-16 units so they agree with the zod checks the interface runs.
  const std::size_t length = utf16_length(text);
  if (const auto it = schema.find("minLength");
      it != schema.end() && length < it->get<std::size_t>())
    issues.push_back({path, messages_.rule("min_length", &*it)});
  if (const auto it = schema.find("maxLength");
      it != schema.end() && length > it->get<std::size_t>()) {
    issues.push_back({path, messages_.rule("max_length", &*it)});
    return;  // an over-long text is not also read against its pattern
  }
  if (const auto it = schema.find("pattern"); it != schema.end()) {
    const auto& source = it->get_ref<const std::string&>();
    bool fits = false;
    // This matches ^[^set]*$ exactly, because the set holds only ASCII codes and every byte of a
    // multi-byte UTF-8 sequence is 128 or above, so no such byte can be excluded.
    if (const auto& excluded = excluded_for(source)) {
      fits = std::none_of(text.begin(), text.end(), [&](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 128 && excluded->test(byte);
      });
    } else {
      // Text longer than kMaxPatternInput bytes counts as not matching, and the regex is not run.
      // regex_search accepts a match anywhere in the text, so any anchoring must come from the
      // pattern itself.
      fits = text.size() <= kMaxPatternInput && std::regex_search(text, regex_for(source));
    }
    if (!fits) {
      const auto named = messages_.patterns.find(source);
      issues.push_back(
          {path, named == messages_.patterns.end() ? messages_.rule("pattern") : named->second});
    }
  }
}

void Checker::check_number(const json& schema, const json& value, const std::vector<json>& path,
                           std::vector<Issue>& issues) {
  // All bounds are compared as doubles. minimum and maximum include the bound and exclusiveMinimum
  // does not, and one value can collect issues from both minimum and exclusiveMinimum.
  const double d = value.get<double>();
  if (const auto it = schema.find("minimum"); it != schema.end() && d < it->get<double>())
    issues.push_back({path, messages_.rule("minimum", &*it)});
  if (const auto it = schema.find("exclusiveMinimum"); it != schema.end() && d <= it->get<double>())
    issues.push_back({path, messages_.rule("exclusive_minimum", &*it)});
  if (const auto it = schema.find("maximum"); it != schema.end() && d > it->get<double>())
    issues.push_back({path, messages_.rule("maximum", &*it)});
}

json Checker::check_object(const json& schema, const json& value, std::vector<json>& path,
                           std::vector<Issue>& issues) {
  json out = json::object();
  if (const auto props = schema.find("properties"); props != schema.end()) {
    const auto required = schema.find("required");
    // Each named property ends in one of four states: present and checked; missing with a default,
    // which is copied unchecked; missing and required, which adds a required issue at its own
    // path; or missing and left out.
    for (const auto& [key, sub] : props->items()) {
      const auto field = value.find(key);
      path.emplace_back(key);
      if (field != value.end()) {
        out[key] = check(sub, *field, path, issues);
      } else if (const auto d = sub.find("default"); d != sub.end()) {
        out[key] = *d;
      } else if (required != schema.end() &&
                 std::find(required->begin(), required->end(), key) != required->end()) {
        issues.push_back({path, messages_.rule("required")});
      }
      path.pop_back();
    }
    return out;  // fields the schema does not name are dropped
  }
  // A map: every key must be allowed and every value must fit.
  const auto names = schema.find("propertyNames");
  const auto values = schema.find("additionalProperties");
  for (const auto& [key, item] : value.items()) {
    path.emplace_back(key);
    bool keep = true;
    if (names != schema.end()) {
      std::vector<Issue> key_issues;
      // Key checks go to a scratch list, so a bad key reports a single "key" message rather than
      // the name schema's own messages, and that entry is dropped from the output.
      check(*names, json(key), path, key_issues);
      if (!key_issues.empty()) {
        issues.push_back({path, messages_.rule("key")});
        keep = false;
      }
    }
    if (keep)
      out[key] =
          values != schema.end() && values->is_object() ? check(*values, item, path, issues) : item;
    path.pop_back();
  }
  return out;
}

json Checker::check(const json& schema, const json& value, std::vector<json>& path,
                    std::vector<Issue>& issues) {
  if (const auto any = schema.find("anyOf"); any != schema.end()) {
    // The first branch that takes the value wins. Otherwise the failures reported are those of
    // the first branch that is not a bare null (a nullable field's own rules).
    const json* report = nullptr;
    for (const auto& branch : *any) {
      std::vector<Issue> branch_issues;
      // Each branch runs against a scratch list, so a failing branch leaves no issues behind.
      json out = check(branch, value, path, branch_issues);
      if (branch_issues.empty())
        return out;
      if (!report && !is_null_schema(branch))
        report = &branch;
    }
    // For example, with anyOf [string with minLength 2, null] and the value "a", both branches
    // fail, so the string branch is run again against the real list and reports min_length. If
    // every branch is a bare null, the first branch reports.
    return check(report ? *report : any->at(0), value, path, issues);
  }
  if (const auto allowed = schema.find("enum"); allowed != schema.end()) {
    // enum compares by JSON equality and returns the value unchanged; type and the other rules are
    // not checked.
    if (std::find(allowed->begin(), allowed->end(), value) == allowed->end())
      issues.push_back({path, messages_.rule("enum")});
    return value;
  }
  if (!matches_type(schema, value)) {
    // A type mismatch ends the check here: no further rules run and the value passes through
    // unchanged.
    issues.push_back({path, messages_.rule(type_kind(schema))});
    return value;
  }
  if (value.is_string()) {
    check_string(schema, value.get_ref<const std::string&>(), path, issues);
  } else if (value.is_number()) {
    check_number(schema, value, path, issues);
    // Only a type given as the plain string "integer" converts, so 3.0 becomes 3, while under a
    // list of types 3.0 stays a float.
    if (const auto t = schema.find("type");
        t != schema.end() && *t == "integer" && value.is_number_float())
      return json(static_cast<std::int64_t>(value.get<double>()));
  } else if (value.is_array()) {
    json out = json::array();
    if (const auto items = schema.find("items"); items != schema.end()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        // Indices go onto the path as numbers, which is how validate tells them apart from field
        // names.
        path.emplace_back(i);
        out.push_back(check(*items, value[i], path, issues));
        path.pop_back();
      }
    } else {
      out = value;
    }
    // The length limits are checked after the elements and report at the array's own path.
    if (const auto it = schema.find("minItems");
        it != schema.end() && value.size() < it->get<std::size_t>())
      issues.push_back({path, messages_.rule("min_items", &*it)});
    if (const auto it = schema.find("maxItems");
        it != schema.end() && value.size() > it->get<std::size_t>())
      issues.push_back({path, messages_.rule("max_items", &*it)});
    return out;
  } else if (value.is_object()) {
    return check_object(schema, value, path, issues);
  }
  return value;
}

}  // namespace tulpor::validation::detail
