/*
 * Reads typed fields out of a JSON request object and checks each one against a rule. A refusal is
 * recorded under its key rather than thrown, so a caller can read every field and then call done()
 * once to raise a single 422 that lists them all. Each reader returns nullopt both for an absent
 * or null field and for a refused one, and failed() tells the two apart. The object keeps a
 * reference to the body, so the body must outlive it. Free helpers count UTF-8 code points and
 * check colour and clock texts.
 */
#include "api/body_fields.h"

#include "http/error.h"
#include "http/input_guard.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api {

namespace {

using nlohmann::json;
using tulpor::validation::rule_message;

// Strips only space, tab, CR and LF from both ends. An empty or all-whitespace text yields an
// empty string, which text() then treats as absent.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Reads the characters at `at` and `at + 1` as a two-digit number and compares it with `limit`, so
// the caller must make sure both indexes exist. With limit 24, "23" passes and "24" fails.
bool two_digits_below(std::string_view text, std::size_t at, int limit) {
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9')
    return false;
  return (a - '0') * 10 + (b - '0') < limit;
}

}  // namespace

// The refusal is a form error rather than a field error, because a body that is not an object has
// no fields to blame.
BodyFields::BodyFields(const json& body) : body_(body) {
  if (!body_.is_object())
    throw tulpor::http::ApiError(
        422, "VALIDATION_ERROR", tulpor::http::messages::kValidation,
        json{{"fieldErrors", json::object()}, {"formErrors", {rule_message("object")}}});
}

bool BodyFields::has(const char* key) const {
  return body_.contains(key);
}

bool BodyFields::is_null(const char* key) const {
  const auto it = body_.find(key);
  return it != body_.end() && it->is_null();
}

// Checks run in a fixed order and stop at the first refusal: absent or null, then non-string, then
// blank after trimming, then control characters, then length. Each call therefore records at most
// one message for its key.
std::optional<std::string> BodyFields::text(const char* key, TextRule rule) {
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) {
    if (rule.required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  if (!it->is_string()) {
    fail(key, rule_message("string"));
    return std::nullopt;
  }
  std::string out = trim(it->get<std::string>());
  if (out.empty()) {
    if (rule.required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  if (tulpor::http::has_control_character(out, rule.lines)) {
    fail(key, rule_message("control_character"));
    return std::nullopt;
  }
  // Length is counted in code points, not bytes, so "é" (two bytes) counts as one character
  // against min and max.
  const std::size_t length = utf8_length(out);
  if (length < rule.min) {
    const json n = rule.min;
    fail(key, rule_message("min_length", &n));
    return std::nullopt;
  }
  if (length > rule.max) {
    const json n = rule.max;
    fail(key, rule_message("max_length", &n));
    return std::nullopt;
  }
  return out;
}

std::optional<std::int64_t> BodyFields::integer(const char* key, IntegerRule rule) {
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) {
    if (rule.required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  if (!it->is_number_integer()) {
    fail(key, rule_message("integer"));
    return std::nullopt;
  }
  // A JSON integer above INT64_MAX is stored as unsigned and cannot be converted to int64. It is
  // refused as a maximum breach, reporting rule.max, before get<std::int64_t>() runs.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) {
    const json n = rule.max;
    fail(key, rule_message("maximum", &n));
    return std::nullopt;
  }
  const auto n = it->get<std::int64_t>();
  if (n < rule.min) {
    const json limit = rule.min;
    fail(key, rule_message("minimum", &limit));
    return std::nullopt;
  }
  if (n > rule.max) {
    const json limit = rule.max;
    fail(key, rule_message("maximum", &limit));
    return std::nullopt;
  }
  return n;
}

std::optional<bool> BodyFields::boolean(const char* key, bool required) {
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) {
    if (required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  // Only JSON true or false is accepted; the string "true" or the number 1 is refused.
  if (!it->is_boolean()) {
    fail(key, rule_message("boolean"));
    return std::nullopt;
  }
  return it->get<bool>();
}

std::optional<std::string> BodyFields::day(const char* key, const DayWindow& window,
                                           bool required) {
  // Reusing text() shares its trimming, blank and required handling and caps the length at kCode.
  // day_fault is consulted only on text that text() accepted, because a refusal there is already
  // recorded.
  const auto text = this->text(key, {.required = required, .max = text_limits::kCode});
  if (!text)
    return std::nullopt;
  if (auto fault = day_fault(*text, window)) {
    fail(key, std::move(*fault));
    return std::nullopt;
  }
  return text;
}

// No type check is made; the raw value is returned for the caller to validate.
std::optional<json> BodyFields::value(const char* key, bool required) {
  const auto it = body_.find(key);
  if (it == body_.end() || it->is_null()) {
    if (required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  return *it;
}

// errors_ is a JSON object keyed by field name. operator[] creates the array on the first refusal,
// and later refusals of the same key append to it.
void BodyFields::fail(const char* key, std::string message) {
  errors_[key].push_back(std::move(message));
}

bool BodyFields::failed(const char* key) const {
  return errors_.contains(key);
}

// Call this after all reads. It throws the collected map when any key was refused and otherwise
// returns quietly.
void BodyFields::done() const {
  if (!errors_.empty())
    throw tulpor::http::ApiError::validation(errors_);
}

// Counts every byte that is not a continuation byte (10xxxxxx), so "aé", which is three bytes,
// counts as 2. Malformed sequences are not rejected.
std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
      ++n;
  return n;
}

bool is_hex_color(std::string_view text) {
  if (text.size() != 7 || text[0] != '#')
    return false;
  for (const char ch : text.substr(1))
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')))
      return false;
  return true;
}

// The size check comes first so that index 2 and the digit reads stay in range. "23:59" passes,
// "24:00" fails on the hour and "12:60" fails on the minute.
bool is_time_of_day(std::string_view text, bool with_seconds) {
  if (text.size() != (with_seconds ? 8u : 5u) || text[2] != ':')
    return false;
  if (!two_digits_below(text, 0, 24) || !two_digits_below(text, 3, 60))
    return false;
  return !with_seconds || (text[5] == ':' && two_digits_below(text, 6, 60));
}

}  // namespace tulpor::api
