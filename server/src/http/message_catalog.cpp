/*
 * Chooses the answer language from Accept-Language and translates the server's Uzbek (Latin)
 * messages through a catalog parsed once from embedded JSON. The catalog has an "exact" table of
 * whole messages and "pattern" keys whose {name} placeholders become regex captures. translate
 * tries the exact table first, then the patterns in order of falling length of fixed words. A
 * matching pattern's translated text is filled with the captured parts, and each part is itself
 * translated, to a bounded depth. translate_error_body applies this to the known text fields of an
 * error body, and the default language returns every input unchanged.
 */
#include "http/message_catalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <vector>

namespace tulpor::http {

namespace detail {
std::string_view server_messages_json();  // generated from packages/i18n/src/server-messages.json
}  // namespace detail

namespace {

constexpr std::string_view kDefaultLanguage = "uz-Latn";
// Order matters: offered() returns kOffered[1] for Cyrillic Uzbek and kOffered[0] for any other
// "uz" range.
constexpr std::array<std::string_view, 7> kOffered = {"uz-Latn", "uz-Cyrl", "ru", "kk",
                                                      "ky",      "tg",      "en"};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The offered language a single language range names, if any.
std::optional<std::string_view> offered(std::string_view range) {
  // Whole codes are compared case-insensitively first, so "UZ-CYRL" gives "uz-Cyrl". After that
  // only the primary subtag counts: "ru-RU" gives "ru", "uz" or "uz-Arab" give "uz-Latn", and "*"
  // or an unoffered language gives nothing.
  const std::string wanted = lower(range);
  for (std::string_view code : kOffered) {
    if (lower(code) == wanted)
      return code;
  }
  const std::string primary = wanted.substr(0, wanted.find('-'));
  if (primary == "uz")
    return wanted.starts_with("uz-cyrl") ? kOffered[1] : kOffered[0];
  for (std::string_view code : kOffered) {
    if (code == primary)
      return code;
  }
  return std::nullopt;
}

double weight_of(std::string_view params) {
  // params: ";q=0.8" and possibly others; a malformed weight counts as 1.
  const auto q = params.find("q=");
  if (q == std::string_view::npos)
    return 1.0;
  // The first "q=" anywhere in the parameters is used, and strtod stops at the first character
  // that is not part of a number, so "q=0.5;x" reads 0.5 and "q=2" is clamped to 1.
  const std::string value(trim(params.substr(q + 2)));
  char* end = nullptr;
  const double w = std::strtod(value.c_str(), &end);
  return end == value.c_str() ? 1.0 : std::clamp(w, 0.0, 1.0);
}

std::optional<std::string> text_in(const nlohmann::json& texts, std::string_view language) {
  const auto it = texts.find(std::string(language));
  // A missing language or a non-string entry gives nothing, so the caller can fall back.
  if (it == texts.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

// A message the server composes: its fixed words with {name} where a part is filled in.
struct Pattern {
  std::regex matcher;              // the whole message, each filled-in part captured
  std::vector<std::string> names;  // the parts' names, in capture order
  std::size_t fixed_length = 0;    // bytes of fixed words: longer patterns are tried first
  nlohmann::json texts;
};

struct Catalog {
  nlohmann::json exact;
  std::vector<Pattern> patterns;
};

const std::regex kPlaceholder(R"(\{(\w+)\})");

Pattern compile(const std::string& key, nlohmann::json texts) {
  Pattern p;
  p.texts = std::move(texts);
  std::string expression;
  auto add_fixed = [&](std::string_view fixed) {
    p.fixed_length += fixed.size();
    for (char c : fixed) {
      if (std::isalnum(static_cast<unsigned char>(c)) == 0 && static_cast<unsigned char>(c) < 0x80)
        expression += '\\';
      expression += c;
    }
  };
  std::size_t at = 0;
  for (std::sregex_iterator it(key.begin(), key.end(), kPlaceholder), end; it != end; ++it) {
    add_fixed(std::string_view(key).substr(at, static_cast<std::size_t>(it->position()) - at));
    expression += "(.+?)";
    p.names.push_back((*it)[1].str());
    at = static_cast<std::size_t>(it->position() + it->length());
  }
  add_fixed(std::string_view(key).substr(at));
  p.matcher = std::regex(expression);
  return p;
}

const Catalog& catalog() {
  // Built on the first call and kept for the rest of the program; C++ initialises a function-local
  // static once, even with concurrent callers. A document without "exact" or "pattern" makes at()
  // throw here.
  static const Catalog c = [] {
    const auto doc = nlohmann::json::parse(detail::server_messages_json());
    Catalog out{doc.at("exact"), {}};
    for (const auto& [key, texts] : doc.at("pattern").items())
      out.patterns.push_back(compile(key, texts));
    // Stable sort, most fixed words first: a specific pattern is tried before a general one that
    // would also match, and patterns of equal length keep the catalog's order.
    std::stable_sort(
        out.patterns.begin(), out.patterns.end(),
        [](const Pattern& a, const Pattern& b) { return a.fixed_length > b.fixed_length; });
    return out;
  }();
  return c;
}

// Parts filled into a composed message are looked up too ("15 daqiqa", a state's name), to this
// depth; a number or a name stays as it is.
constexpr int kMaxDepth = 3;
// Longer messages are not matched against patterns (the matcher's cost grows with the text); the
// server's own messages are far shorter.
constexpr std::size_t kMaxPatternInput = 1024;

// Declared ahead because fill and translate call each other.
std::string translate(std::string_view message, std::string_view language, int depth);

std::optional<std::string> fill(const Pattern& p, const std::smatch& parts,
                                std::string_view language, int depth) {
  // A pattern with no text in the target language yields nothing, and translate then tries the
  // next pattern.
  const auto found = p.texts.find(std::string(language));
  if (found == p.texts.end() || !found->is_string())
    return std::nullopt;
  const std::string& text = found->get_ref<const std::string&>();
  std::string out;
  std::size_t at = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), kPlaceholder), end; it != end; ++it) {
    out.append(text, at, static_cast<std::size_t>(it->position()) - at);
    // Placeholders are matched by name, so a translated text may put the parts in a different
    // order from the Uzbek key; a name the key lacks adds nothing to the output.
    const auto name = std::find(p.names.begin(), p.names.end(), (*it)[1].str());
    if (name != p.names.end()) {
      // The index is offset by 1 because capture 0 is the whole match.
      const auto index = static_cast<std::size_t>(name - p.names.begin()) + 1;
      out += translate(parts[index].str(), language, depth + 1);
    }
    at = static_cast<std::size_t>(it->position() + it->length());
  }
  out.append(text, at);
  return out;
}

std::string translate(std::string_view message, std::string_view language, int depth) {
  const Catalog& c = catalog();
  // An exact entry that lacks this language does not end the search: the patterns are tried next.
  const auto exact = c.exact.find(std::string(message));
  if (exact != c.exact.end()) {
    if (auto text = text_in(*exact, language))
      return *text;
  }
  // Patterns may be used at depths 0, 1 and 2; at depth 3 a filled-in part is only looked up
  // exactly, which bounds the recursion through fill.
  if (depth < kMaxDepth && message.size() <= kMaxPatternInput) {
    const std::string whole(message);
    std::smatch parts;
    for (const Pattern& p : c.patterns) {
      if (std::regex_match(whole, parts, p.matcher)) {
        if (auto text = fill(p, parts, language, depth))
          return *text;
      }
    }
  }
  return std::string(message);
}

void translate_in_place(nlohmann::json& value, std::string_view language) {
  if (value.is_string()) {
    // Only strings change. Numbers, booleans and null stay as they are, and object keys are kept
    // while their values are walked.
    value = translate_message(value.get<std::string>(), language);
  } else if (value.is_array() || value.is_object()) {
    for (auto& item : value)
      translate_in_place(item, language);
  }
}

}  // namespace

std::string answer_language(std::string_view accept_language) {
  std::string_view best = kDefaultLanguage;
  double best_weight = 0.0;
  std::string_view rest = accept_language;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const auto semicolon = item.find(';');
    const std::string_view range = trim(item.substr(0, semicolon));
    const double weight =
        semicolon == std::string_view::npos ? 1.0 : weight_of(item.substr(semicolon + 1));
    const auto code = offered(range);
    // A weight replaces the best only when it is strictly higher, so q=0 never picks a language
    // and, among equal weights, the earliest entry wins. Example: "en;q=0.5, ru" picks "ru"
    // because 1 > 0.5.
    if (code && weight > best_weight) {
      best = *code;
      best_weight = weight;
    }
  }
  return std::string(best);
}

std::string translate_message(std::string_view message, std::string_view language) {
  // Uzbek (Latin) is the catalog's source language, so nothing is looked up for it.
  if (language == kDefaultLanguage)
    return std::string(message);
  return translate(message, language, 0);
}

std::string translate_error_body(const std::string& body, std::string_view language) {
  if (language == kDefaultLanguage)
    return body;
  // Parsed without exceptions: malformed JSON comes back discarded, and the body is then returned
  // as it was.
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    return body;
  if (auto error = doc.find("error"); error != doc.end() && error->is_object()) {
    if (auto message = error->find("message"); message != error->end())
      translate_in_place(*message, language);
    if (auto details = error->find("details"); details != error->end() && details->is_object()) {
      if (auto fields = details->find("fieldErrors"); fields != details->end())
        translate_in_place(*fields, language);
    }
  }
  // These top-level keys are translated whatever else the body holds, and a value of any type is
  // walked.
  for (const char* key : {"msg", "error_description"}) {
    if (auto text = doc.find(key); text != doc.end())
      translate_in_place(*text, language);
  }
  // When the language is not the default, a JSON object body is always re-serialised, even if
  // nothing in it was translated.
  return doc.dump();
}

}  // namespace tulpor::http
