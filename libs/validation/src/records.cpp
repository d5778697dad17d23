/*
 * Loads the generated records document once, keeping the schema objects and the shared messages,
 * and runs a body through a per-thread Checker. validate sorts the issues the checker collects
 * into field errors, keyed by the first step of their path, and form errors for the rest.
 */
#include <stdexcept>

#include "schema.h"
#include "tulpor/validation/validation.h"

namespace tulpor::validation {

namespace detail {
// The text of records.schema.json (generated source).
std::string_view records_json();
}  // namespace detail

namespace {

using nlohmann::json;

struct Records {
  json schemas;
  detail::Messages messages;
};

const Records& records() {
  static const Records loaded = [] {
    Records r;
    const json doc = json::parse(detail::records_json());
    r.schemas = doc.at("schemas");
    for (const auto& [kind, text] : doc.at("messages").items())
      r.messages.rules.emplace(kind, text.get<std::string>());
    // patterns maps a pattern's source text to its own message, which is used instead of the
    // generic pattern message.
    for (const auto& p : doc.at("patterns"))
      r.messages.patterns.emplace(p.at("source").get<std::string>(),
                                  p.at("message").get<std::string>());
    return r;
  }();
  return loaded;
}

}  // namespace

Result validate(std::string_view schema, const json& body) {
  const auto& r = records();
  const auto found = r.schemas.find(schema);
  if (found == r.schemas.end())
    throw std::out_of_range("not a shared record: " + std::string(schema));

  // One checker per thread: the compiled patterns it caches are not shared between threads.
  thread_local detail::Checker checker(r.messages);
  std::vector<json> path;
  std::vector<detail::Issue> issues;
  Result result;
  result.value = checker.check(*found, body, path, issues);
  for (auto& issue : issues) {
    // A first path step that is a field name files the message under that field, however deep the
    // failing value sits. An empty path, or one that starts with an array index, goes to
    // form_errors.
    if (!issue.path.empty() && issue.path.front().is_string())
      result.field_errors[issue.path.front().get<std::string>()].push_back(issue.message);
    else
      result.form_errors.push_back(issue.message);
  }
  result.ok = issues.empty();
  // A body that fails yields null as its value, not the partly checked record.
  if (!result.ok)
    result.value = nullptr;
  return result;
}

std::string rule_message(const std::string& kind, const json* n) {
  return records().messages.rule(kind, n);
}

std::vector<std::string> schema_names() {
  std::vector<std::string> names;
  for (const auto& [name, _] : records().schemas.items())
    names.push_back(name);
  return names;
}

}  // namespace tulpor::validation
