#pragma once
// The subset of JSON Schema (draft 2020-12) that the zod export of the shared records uses:
// type (one or a list), enum, properties with required and default, propertyNames and
// additionalProperties (multilingual texts), items, anyOf (nullable fields), minLength,
// maxLength, pattern, minItems, maxItems, minimum, maximum, exclusiveMinimum. Unknown fields of an
// object are dropped, as zod drops them.

#include <bitset>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::validation::detail {

// One failed rule: where (keys and indexes from the body's root) and what.
struct Issue {
  std::vector<nlohmann::json> path;
  std::string message;
};

// The messages of the exported document: by rule kind, and by pattern source.
struct Messages {
  std::map<std::string, std::string, std::less<>> rules;
  std::map<std::string, std::string, std::less<>> patterns;
  std::string rule(const std::string& kind, const nlohmann::json* n = nullptr) const;
};

class Checker {
 public:
  explicit Checker(const Messages& messages) : messages_(messages) {}
  // Checks `value` against `schema`; the validated value, with issues appended to `issues`.
  nlohmann::json check(const nlohmann::json& schema, const nlohmann::json& value,
                       std::vector<nlohmann::json>& path, std::vector<Issue>& issues);

 private:
  nlohmann::json check_object(const nlohmann::json& schema, const nlohmann::json& value,
                              std::vector<nlohmann::json>& path, std::vector<Issue>& issues);
  void check_string(const nlohmann::json& schema, const std::string& text,
                    const std::vector<nlohmann::json>& path, std::vector<Issue>& issues);
  void check_number(const nlohmann::json& schema, const nlohmann::json& value,
                    const std::vector<nlohmann::json>& path, std::vector<Issue>& issues);
  const std::regex& regex_for(const std::string& source);
  const std::optional<std::bitset<128>>& excluded_for(const std::string& source);

  const Messages& messages_;
  std::map<std::string, std::regex, std::less<>> regexes_;
  std::map<std::string, std::optional<std::bitset<128>>, std::less<>> excluded_;
};

// The characters a pattern of the form "^[^\xHH-\xHH\xHH...]*$" (a text without any of the listed
// ASCII characters, the control-character patterns of plain text) refuses; nullopt for any other
// pattern. Such patterns are checked by a scan, not the regex engine, so long notes pass through.
std::optional<std::bitset<128>> excluded_ascii(std::string_view source);

// Texts longer than this fail a pattern without running the regex: the shaped texts (UUIDs,
// moments, times, e-mail addresses) are all far shorter, and the standard regex engine recurses
// per character.
inline constexpr std::size_t kMaxPatternInput = 1024;

// Length as JavaScript counts it (UTF-16 code units), so minLength/maxLength agree with zod.
std::size_t utf16_length(const std::string& text);

}  // namespace tulpor::validation::detail
