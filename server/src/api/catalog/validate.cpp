/*
 * Turns a request body into checked catalog fields. writable_fields copies the body without the
 * keys the server owns. apply_defaults fills absent fields of a new row. check_fields then runs
 * each of the entity's field rules, and also money checks on any other "_uzs" key. check_value
 * checks one present value by its kind and may rewrite it in place, for example 5.0 to 5, "" to
 * null, or 1 to "1". FieldErrors collects the messages per field without duplicates, and
 * check_fields returns that object.
 */
#include "api/catalog/validate.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "api/body_fields.h"
#include "api/text_limits.h"
#include "http/error.h"
#include "http/input_guard.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::catalog {

namespace {

using nlohmann::json;
using tulpor::validation::rule_message;

constexpr const char* kUzLatnRequired = "O‘zbekcha (lotin) majburiy";
// Whole numbers sent as floating point are exact up to 2^53.
constexpr double kMaxExactInteger = 9007199254740991.0;

// Keys the server owns on every row.
constexpr std::array<const char*, 13> kServerKeys = {
    "id",          "clinic_id",      "entity",      "version",    "is_archived",
    "created_at",  "created_by",     "updated_at",  "updated_by", "archived_at",
    "archived_by", "archive_reason", "display_name"};

// The empty string also counts as blank, because find_first_not_of returns npos.
bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == text.npos;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A whole value within the exact range becomes an integer, so 5.0 turns into 5. Both 2.5 and 1e20
// stay floating point.
json number_json(double n) {
  if (n == std::floor(n) && std::fabs(n) <= kMaxExactInteger)
    return static_cast<std::int64_t>(n);
  return n;
}

// A whole number as int64, when `value` is one (5 or 5.0); nullopt otherwise.
std::optional<std::int64_t> whole_number(const json& value) {
  // An unsigned value above the int64 maximum gives nullopt, as do 5.5 and a huge double such as
  // 1e300.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer())
    return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d == std::floor(d) && std::fabs(d) <= kMaxExactInteger)
      return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// The caller makes sure s has two characters at `at`. The limit rejects, for example, "24" when
// max is 23.
bool two_digits(std::string_view s, std::size_t at, int max) {
  if (s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9')
    return false;
  return (s[at] - '0') * 10 + (s[at + 1] - '0') <= max;
}

bool valid_time(std::string_view s) {
  // The size test runs first, so two_digits never reads past the text. Only exact "HH:MM" passes,
  // from 00:00 to 23:59.
  return s.size() == 5 && s[2] == ':' && two_digits(s, 0, 23) && two_digits(s, 3, 59);
}

// The messages of one field; appended to `errors` when there are any.
class FieldErrors {
 public:
  // errors_[field] starts out null and is turned into an array. A message that is already in the
  // field's list is not added again.
  void add(const std::string& field, std::string message) {
    auto& list = errors_[field];
    if (!list.is_array())
      list = json::array();
    for (const auto& m : list)
      if (m == message)
        return;
    list.push_back(std::move(message));
  }
  // Moves the object out, so take is called once, at the end of check_fields.
  json take() { return std::move(errors_); }

 private:
  json errors_ = json::object();
};

// The limit goes into the message through number_json, so a minimum of 0.0 reads as 0.
void check_minimum(const FieldRule& rule, double value, FieldErrors& errors) {
  if (rule.minimum && value < *rule.minimum) {
    const json n = number_json(*rule.minimum);
    errors.add(std::string(rule.key), rule_message("minimum", &n));
  }
}

// A non-object gets only the "object" message. Schema errors are prefixed with their locale. The
// uz-Latn requirement is checked only once the schema passes.
void check_i18n(const FieldRule& rule, const json& value, FieldErrors& errors) {
  const std::string key(rule.key);
  if (!value.is_object()) {
    errors.add(key, rule_message("object"));
    return;
  }
  const auto result = tulpor::validation::validate("I18nTextSchema", value);
  if (!result.ok) {
    for (const auto& [locale, messages] : result.field_errors.items())
      for (const auto& m : messages)
        errors.add(key, locale + ": " + m.get<std::string>());
    for (const auto& m : result.form_errors)
      errors.add(key, m);
    return;
  }
  if (rule.required) {
    const auto it = value.find("uz-Latn");
    if (it == value.end() || !it->is_string() || blank(it->get_ref<const std::string&>()))
      errors.add(key, kUzLatnRequired);
  }
}

// Checks one present, non-null value; may normalise it.
void check_value(const FieldRule& rule, json& value, FieldErrors& errors) {
  const std::string key(rule.key);
  switch (rule.kind) {
    case FieldKind::Text: {
      if (!value.is_string()) {
        errors.add(key, rule_message("string"));
        return;
      }
      const auto& text = value.get_ref<const std::string&>();
      // Only "description" is given the note length limit and the note flag for the
      // control-character check.
      const bool note = rule.key == "description";  // the one text of several lines
      const json max = note ? text_limits::kNote : text_limits::kTitle;
      // Only the first failing check adds a message, in this order: required, then control
      // character, then length.
      if (rule.required && blank(text))
        errors.add(key, rule_message("required"));
      else if (tulpor::http::has_control_character(text, note))
        errors.add(key, rule_message("control_character"));
      else if (utf8_length(text) > max.get<std::size_t>())
        errors.add(key, rule_message("max_length", &max));
      return;
    }
    case FieldKind::I18n:
      check_i18n(rule, value, errors);
      return;
    case FieldKind::Number:
      if (!value.is_number()) {
        errors.add(key, rule_message("number"));
        return;
      }
      // A float is normalised first, and get<double> then works for both integer and float values.
      if (value.is_number_float())
        value = number_json(value.get<double>());
      check_minimum(rule, value.get<double>(), errors);
      return;
    case FieldKind::Integer:
    case FieldKind::Money: {
      if (!value.is_number()) {
        // A non-number money value reports "integer", while a non-number integer value reports
        // "number".
        errors.add(key, rule_message(rule.kind == FieldKind::Money ? "integer" : "number"));
        return;
      }
      const auto n = whole_number(value);
      if (!n) {
        // An unsigned value too large for int64 reports the int64 maximum. A number that is not
        // whole reports "integer".
        if (value.is_number_unsigned()) {
          const json max = std::numeric_limits<std::int64_t>::max();
          errors.add(key, rule_message("maximum", &max));
        } else {
          errors.add(key, rule_message("integer"));
        }
        return;
      }
      // The value is stored back as an int64, so 5.0 is saved as 5.
      value = *n;
      // Money below zero reports a minimum of 0 and skips the rule's own minimum.
      if (rule.kind == FieldKind::Money && *n < 0) {
        const json zero = 0;
        errors.add(key, rule_message("minimum", &zero));
        return;
      }
      check_minimum(rule, static_cast<double>(*n), errors);
      return;
    }
    case FieldKind::Boolean:
      if (!value.is_boolean())
        errors.add(key, rule_message("boolean"));
      return;
    case FieldKind::Select: {
      if (value.is_number_integer())  // a weekday sent as 1 rather than "1"
        value = value.dump();
      if (!value.is_string()) {
        errors.add(key, rule_message("enum"));
        return;
      }
      const auto& text = value.get_ref<const std::string&>();
      // An empty choice becomes null when the field is optional and is an error when it is
      // required. Other text must equal one of the choices exactly.
      if (text.empty()) {
        if (rule.required)
          errors.add(key, rule_message("required"));
        else
          value = nullptr;
        return;
      }
      for (const auto choice : rule.choices)
        if (choice == text)
          return;
      errors.add(key, rule_message("enum"));
      return;
    }
    case FieldKind::Time:
    case FieldKind::Date: {
      if (!value.is_string()) {
        errors.add(key, rule_message("string"));
        return;
      }
      const auto& text = value.get_ref<const std::string&>();
      // An empty optional time or date is stored as null. A date is checked against
      // working_day_window, which runs from 2000-01-01 to five years ahead of today in the default
      // zone.
      if (text.empty() && !rule.required) {
        value = nullptr;
        return;
      }
      if (text.empty()) {
        errors.add(key, rule_message("required"));
      } else if (rule.kind == FieldKind::Date) {
        if (auto fault = day_fault(text, working_day_window()))
          errors.add(key, std::move(*fault));
      } else if (!valid_time(text)) {
        errors.add(key, rule_message("pattern"));
      }
      return;
    }
  }
}

}  // namespace

json writable_fields(const EntityRules& rules, const json& body) {
  // A null body gives an empty object, so the request writes no fields.
  if (body.is_null())
    return json::object();
  if (!body.is_object())
    throw tulpor::http::ApiError(
        422, "VALIDATION_ERROR", tulpor::http::messages::kValidation,
        json{{"fieldErrors", json::object()}, {"formErrors", {rule_message("object")}}});
  json out = body;
  for (const char* key : kServerKeys)
    out.erase(key);
  // The derived name is dropped unless it is the entity's own stored name field, so a served name
  // is never written back as data.
  if (rules.name_on_read && rules.name_field != "name")
    out.erase("name");
  return out;
}

void apply_defaults(const EntityRules& rules, json& fields) {
  for (const auto& rule : rules.fields) {
    // Only absent keys get a default. A key that is present with null keeps the null, because
    // contains finds it. default_json is parsed on every call.
    if (rule.default_json.empty())
      continue;
    const std::string key(rule.key);
    if (!fields.contains(key))
      fields[key] = json::parse(rule.default_json);
  }
}

json check_fields(const EntityRules& rules, json& fields) {
  FieldErrors errors;
  for (const auto& rule : rules.fields) {
    const std::string key(rule.key);
    const auto it = fields.find(key);
    // An absent field and a null field are treated alike: each is an error only if the rule is
    // required, and an I18n field then reports the uz-Latn message.
    if (it == fields.end() || it->is_null()) {
      if (rule.required)
        errors.add(key, rule.kind == FieldKind::I18n ? kUzLatnRequired : rule_message("required"));
      continue;
    }
    check_value(rule, *it, errors);
  }
  // Money outside the entity's own fields.
  for (auto& [key, value] : fields.items()) {
    if (!ends_with(key, "_uzs") || value.is_null())
      continue;
    bool declared = false;
    // A "_uzs" key that the entity declares, whatever its kind, was already checked by its own
    // rule and is skipped here.
    for (const auto& rule : rules.fields)
      declared = declared || rule.key == key;
    if (!declared)
      check_value(FieldRule{key, FieldKind::Money}, value, errors);
  }
  return errors.take();
}

}  // namespace tulpor::api::catalog
