/*
 * Applies bounds that do not depend on the route to a request's decoded query pairs and parsed
 * JSON body before any handler runs. guard_input checks each query pair for UTF-8, control
 * characters and length. It walks the body through value_fault and text_fault, which return the
 * first rule message found or an empty string. Each top-level body field or query key with a fault
 * gets one entry in an errors object, and all entries are thrown together as one 422. A body that
 * is not an object has no field to name, so its fault is thrown as a form error.
 */
#include "http/input_guard.h"

#include <cstdint>
#include <string>

#include "api/text_limits.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::http {

namespace {

using nlohmann::json;
using tulpor::validation::rule_message;

// Deeper bodies than any record are refused rather than walked.
constexpr int kMaxDepth = 32;

// Counts code points by counting each byte that is not a UTF-8 continuation byte (10xxxxxx): "é"
// is the two bytes C3 A9 and counts as 1.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
      ++n;
  return n;
}

// The first fault of a text of the body, or empty.
std::string text_fault(std::string_view text) {
  // Tabs, line feeds and carriage returns pass here because lines is true; the length bound counts
  // characters, not bytes.
  if (has_control_character(text, true))
    return rule_message("control_character");
  if (characters(text) > tulpor::api::text_limits::kDocument) {
    const json n = tulpor::api::text_limits::kDocument;
    return rule_message("max_length", &n);
  }
  return {};
}

// The first fault anywhere inside `value`, or empty.
std::string value_fault(const json& value, int depth) {
  // Depth counts nesting from the body itself: a top-level field's value enters at 1, so anything
  // nested more than 32 levels down is refused with the "object" message before its contents are
  // read.
  if (depth > kMaxDepth)
    return rule_message("object");
  if (value.is_string())
    return text_fault(value.get_ref<const std::string&>());
  if (value.is_array()) {
    // The item count is checked before any item is walked, so an oversized list is refused without
    // visiting its items.
    if (value.size() > tulpor::api::text_limits::kListItems) {
      const json n = tulpor::api::text_limits::kListItems;
      return rule_message("max_items", &n);
    }
    for (const auto& item : value)
      if (auto fault = value_fault(item, depth + 1); !fault.empty())
        return fault;
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      // Object keys are texts too and meet the same bounds as values; the first fault of either a
      // key or a value ends the walk.
      if (auto fault = text_fault(key); !fault.empty())
        return fault;
      if (auto fault = value_fault(item, depth + 1); !fault.empty())
        return fault;
    }
  }
  return {};
}

}  // namespace

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    std::uint32_t point = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      more = 1, point = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      more = 2, point = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      more = 3, point = byte & 0x07;
    } else {
      return false;
    }
    // The last continuation byte must still be inside the text: a two-byte lead at the last index
    // gives i + 1 == size, a cut-off sequence.
    if (i + more >= text.size())
      return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and points beyond U+10FFFF are not UTF-8.
    constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Example: C0 80 decodes to point 0, below kLeast[1] = 0x80, so the over-long form of NUL is
    // refused.
    if (point < kLeast[more] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
      return false;
    i += more + 1;
  }
  return true;
}

bool has_control_character(std::string_view text, bool lines) {
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0x7F || (byte < 0x20 && !(lines && (ch == '\t' || ch == '\n' || ch == '\r'))))
      return true;
  }
  return false;
}

void guard_input(const QueryParams& query, const json& body) {
  json errors = json::object();
  for (const auto& [key, value] : query.items()) {
    // A key holding a control character is not used as the error's name; its error goes under
    // "query" instead.
    const std::string field = has_control_character(key) ? std::string("query") : key;
    // Invalid UTF-8 is reported as "string" before any search for control characters; a key that
    // is not UTF-8 is likewise named "query".
    if (!is_utf8(key) || !is_utf8(value)) {
      errors[is_utf8(key) ? field : std::string("query")] = {rule_message("string")};
    } else if (has_control_character(key) || has_control_character(value)) {
      errors[field] = {rule_message("control_character")};
    } else if (characters(value) > tulpor::api::text_limits::kLongText) {
      const json n = tulpor::api::text_limits::kLongText;
      errors[field] = {rule_message("max_length", &n)};
    }
  }
  if (body.is_object()) {
    for (const auto& [key, value] : body.items()) {
      // The name uses the strict check, with no tabs or line breaks allowed, while the key's own
      // fault is judged by text_fault, which allows them.
      const std::string field = has_control_character(key, false) ? std::string("body") : key;
      std::string fault = text_fault(key);
      if (fault.empty())
        fault = value_fault(value, 1);
      if (!fault.empty())
        errors[field] = {std::move(fault)};
    }
  } else if (auto fault = value_fault(body, 0); !fault.empty()) {
    // A string, number or array body is walked from depth 0; its single fault goes in formErrors,
    // with fieldErrors left empty.
    throw ApiError(422, "VALIDATION_ERROR", messages::kValidation,
                   json{{"fieldErrors", json::object()}, {"formErrors", {std::move(fault)}}});
  }
  if (!errors.empty())
    throw ApiError::validation(std::move(errors));
}

}  // namespace tulpor::http
