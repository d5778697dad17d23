/*
 * Picks out the command-line arguments that are URLs of a registered scheme and builds the array
 * payload for the page's event.
 */
#include "deep_link.h"

namespace tulpor::host {

namespace {

// Folds ASCII letters only; other bytes compare as they are.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_scheme_url(std::string_view arg, std::string_view scheme) {
  // At least one character must follow the colon. This also keeps arg[scheme.size()] in range. For
  // example, "app:" is false for scheme "app", but "app:x" is true.
  if (scheme.empty() || arg.size() <= scheme.size() + 1)
    return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (lower(arg[i]) != lower(scheme[i]))
      return false;
  }
  return arg[scheme.size()] == ':';
}

std::vector<std::string> deep_link_arguments(const std::vector<std::string>& args,
                                             const std::vector<std::string>& schemes) {
  std::vector<std::string> links;
  for (const auto& arg : args) {
    for (const auto& scheme : schemes) {
      if (is_scheme_url(arg, scheme)) {
        links.push_back(arg);
        // An argument matching several schemes is added only once.
        break;
      }
    }
  }
  return links;
}

nlohmann::json opened_event_payload(const std::vector<std::string>& links) {
  nlohmann::json payload = nlohmann::json::array();
  for (const auto& l : links)
    payload.push_back(l);
  return payload;
}

}  // namespace tulpor::host
