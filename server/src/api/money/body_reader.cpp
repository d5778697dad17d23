/*
 * Validates a money operation's JSON body field by field, plus the query's register and list
 * limit. Each reader call returns the value or nullopt and records at most one message under its
 * key in errors_. finish() then throws once for everything collected. The reader holds the body by
 * reference, so the json must outlive it.
 */
#include "api/money/body_reader.h"

#include <charconv>
#include <limits>

#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::money {

namespace {

using nlohmann::json;
using tulpor::validation::rule_message;

}  // namespace

std::string trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos)
    return {};
  // Example: "  hi\n" gives first 2 and last 3, so substr(2, 2) is "hi"; a text of blanks only
  // yields an empty string.
  return std::string(text.substr(first, text.find_last_not_of(kBlank) - first + 1));
}

BodyReader::BodyReader(const json& body) : body_(body) {
  not_object_ = !body.is_object();
}

const json* BodyReader::field(const char* key) {
  if (not_object_)
    return nullptr;
  const auto it = body_.find(key);
  // A JSON null counts as absent, so it fails only under required, like a missing key.
  if (it == body_.end() || it->is_null())
    return nullptr;
  return &*it;
}

void BodyReader::fail(const char* key, const std::string& message) {
  errors_[key].push_back(message);
}

std::optional<std::int64_t> BodyReader::amount(const char* key, AmountRule rule) {
  const json* v = field(key);
  if (!v) {
    if (rule.required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  std::int64_t n = 0;
  // Unsigned is tested first because nlohmann also reports unsigned values as integers; 2^63 does
  // not fit int64, so it fails maximum here instead of being read as a signed value.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      const json max = std::numeric_limits<std::int64_t>::max();
      fail(key, rule_message("maximum", &max));
      return std::nullopt;
    }
    n = static_cast<std::int64_t>(u);
  } else if (v->is_number_integer()) {
    n = v->get<std::int64_t>();
  } else {
    // Floats, strings, booleans and arrays all end here, so 1.5 and "100" both fail integer.
    fail(key, rule_message("integer"));
    return std::nullopt;
  }
  // The minimum is checked before nonzero, so with min 1 a zero reports minimum, not the nonzero
  // message.
  if (rule.min && n < *rule.min) {
    const json min = *rule.min;
    fail(key, rule_message("minimum", &min));
    return std::nullopt;
  }
  if (rule.nonzero && n == 0) {
    fail(key, "0 bo'lmasligi kerak");
    return std::nullopt;
  }
  return n;
}

std::optional<std::string> BodyReader::text(const char* key, TextRule rule) {
  const json* v = field(key);
  if (v && !v->is_string()) {
    fail(key, rule_message("string"));
    return std::nullopt;
  }
  // Non-strings were refused above; a string of only blanks trims to empty and is treated as
  // absent.
  std::string t = v ? trimmed(v->get<std::string>()) : std::string();
  if (t.empty()) {
    if (rule.required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  // Lengths are bytes of the trimmed text, so a multi-byte letter counts more than once.
  if (t.size() < rule.min_length) {
    const json n = rule.min_length;
    fail(key, rule_message("min_length", &n));
    return std::nullopt;
  }
  if (t.size() > rule.max_length) {
    const json n = rule.max_length;
    fail(key, rule_message("max_length", &n));
    return std::nullopt;
  }
  return t;
}

std::optional<std::string> BodyReader::choice(const char* key,
                                              std::span<const std::string_view> allowed,
                                              bool required) {
  const json* v = field(key);
  if (!v) {
    if (required)
      fail(key, rule_message("required"));
    return std::nullopt;
  }
  // A non-string value, such as a number, fails with the same enum message as an unlisted text.
  if (v->is_string())
    for (const auto a : allowed)
      if (v->get<std::string>() == a)
        return std::string(a);
  fail(key, rule_message("enum"));
  return std::nullopt;
}

void BodyReader::finish() const {
  // A non-object body answers only the form error; the required-field faults collected while
  // field() returned nothing are not reported.
  if (not_object_)
    throw tulpor::http::ApiError(
        422, "VALIDATION_ERROR", tulpor::http::messages::kValidation,
        json{{"fieldErrors", json::object()}, {"formErrors", {rule_message("object")}}});
  if (!errors_.empty())
    throw tulpor::http::ApiError::validation(errors_);
}

std::string register_of_query(const std::optional<std::string>& value) {
  if (!value || value->empty() || *value == "reception")
    return "reception";
  if (*value == "inpatient")
    return "inpatient";
  throw tulpor::http::ApiError::validation({{"register", {rule_message("enum")}}});
}

std::int64_t query_limit(const std::optional<std::string>& value, const char* key,
                         std::int64_t fallback, std::int64_t max) {
  if (!value || value->empty())
    return fallback;
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  // The whole text must parse: "10abc", "+5" and values beyond int64 all fail integer.
  if (ec != std::errc{} || end != value->data() + value->size())
    throw tulpor::http::ApiError::validation({{key, {rule_message("integer")}}});
  if (n < 1) {
    const json one = 1;
    throw tulpor::http::ApiError::validation({{key, {rule_message("minimum", &one)}}});
  }
  // Example: "500" with max 100 answers 100; a larger request is clamped, not refused.
  return std::min(n, max);
}

}  // namespace tulpor::api::money
