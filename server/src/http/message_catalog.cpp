#include "http/message_catalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tulpor::http {

namespace detail {
std::string_view server_messages_json();  // generated from packages/i18n/src/server-messages.json
}  // namespace detail

namespace {

constexpr std::string_view kDefaultLanguage = "uz-Latn";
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
  const std::string value(trim(params.substr(q + 2)));
  char* end = nullptr;
  const double w = std::strtod(value.c_str(), &end);
  return end == value.c_str() ? 1.0 : std::clamp(w, 0.0, 1.0);
}

struct Catalog {
  nlohmann::json exact;
  nlohmann::json prefix;
};

const Catalog& catalog() {
  static const Catalog c = [] {
    const auto doc = nlohmann::json::parse(detail::server_messages_json());
    return Catalog{doc.at("exact"), doc.at("prefix")};
  }();
  return c;
}

std::optional<std::string> text_in(const nlohmann::json& texts, std::string_view language) {
  const auto it = texts.find(std::string(language));
  if (it == texts.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

void translate_in_place(nlohmann::json& value, std::string_view language) {
  if (value.is_string()) {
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
    if (code && weight > best_weight) {
      best = *code;
      best_weight = weight;
    }
  }
  return std::string(best);
}

std::string translate_message(std::string_view message, std::string_view language) {
  if (language == kDefaultLanguage)
    return std::string(message);
  const Catalog& c = catalog();
  const auto exact = c.exact.find(std::string(message));
  if (exact != c.exact.end()) {
    if (auto text = text_in(*exact, language))
      return *text;
  }
  for (const auto& [start, texts] : c.prefix.items()) {
    if (message.starts_with(start)) {
      if (auto text = text_in(texts, language))
        return *text + std::string(message.substr(start.size()));
    }
  }
  return std::string(message);
}

std::string translate_error_body(const std::string& body, std::string_view language) {
  if (language == kDefaultLanguage)
    return body;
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
  for (const char* key : {"msg", "error_description"}) {
    if (auto text = doc.find(key); text != doc.end())
      translate_in_place(*text, language);
  }
  return doc.dump();
}

}  // namespace tulpor::http
