#pragma once
// Validation of request bodies against the shared records (packages/schemas), the same
// definitions the interface validates with: the zod schemas exported as JSON Schema and
// compiled into this library.
//
//   auto checked = tulpor::validation::validate("CreatePatientSchema", ctx.body);
//   if (!checked.ok) throw ApiError::validation(checked.field_errors);
//   use(checked.value);  // defaults filled in, unknown fields dropped

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::validation {

struct Result {
  bool ok = false;
  // The validated record when ok.
  nlohmann::json value;
  // { field: [messages] } for every top-level field with a failed rule.
  nlohmann::json field_errors = nlohmann::json::object();
  // Failures of the body as a whole (not an object, say).
  std::vector<std::string> form_errors;
};

// Validates `body` against the record named `schema` ("CreatePatientSchema", ...). Throws
// std::out_of_range for a name that is not a shared record.
Result validate(std::string_view schema, const nlohmann::json& body);

// The text of one rule kind of the shared messages ("required", "min_length", ...), with {n}
// replaced by `n` when given: for rules a handler checks beyond a record's schema.
std::string rule_message(const std::string& kind, const nlohmann::json* n = nullptr);

// The names of every shared record.
std::vector<std::string> schema_names();

}  // namespace tulpor::validation
