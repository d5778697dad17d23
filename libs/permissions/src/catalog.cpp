/*
 * Builds the permission catalog from its JSON text and keeps one parsed copy. parse_catalog first
 * collects every module.action key in order, and only then checks role defaults and dangerous keys
 * against those keys, so the keys must be read first. catalog() parses the embedded text on its
 * first call and returns that same copy afterwards.
 */
#include "catalog.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tulpor::permissions::detail {
namespace {

using nlohmann::json;

// The runtime_error thrown here is not a json::exception, so when it is raised inside
// parse_catalog's try block it passes through the catch unchanged.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("permission catalog: " + what);
}

std::set<std::string, std::less<>> string_set(const json& list) {
  std::set<std::string, std::less<>> result;
  for (const auto& item : list) {
    result.insert(item.get<std::string>());
  }
  return result;
}

std::vector<std::string> known_keys(const json& list, const Catalog& catalog) {
  std::vector<std::string> keys;
  for (const auto& item : list) {
    auto key = item.get<std::string>();
    if (!catalog.known.contains(key)) {
      fail('"' + key + "\" is not a catalog key");
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace

Catalog parse_catalog(std::string_view text) {
  Catalog catalog;
  try {
    const auto data = json::parse(text);
    catalog.version = data.at("version").get<std::string>();
    for (const auto& module : data.at("modules")) {
      const auto name = module.at("module").get<std::string>();
      for (const auto& action : module.at("actions")) {
        auto key = name + '.' + action.get<std::string>();
        if (!catalog.known.insert(key).second) {
          fail('"' + key + "\" is listed twice");
        }
        catalog.keys.push_back(std::move(key));
      }
    }
    // The string "*" stands for every key in catalog order. Any other value must be a list of
    // catalog keys, so the string "all" is refused.
    for (const auto& [role, list] : data.at("role_defaults").items()) {
      if (list.is_string() && list.get<std::string>() == "*") {
        catalog.role_defaults.emplace(role, catalog.keys);
      } else {
        catalog.role_defaults.emplace(role, known_keys(list, catalog));
      }
    }
    // Members of the role groups are plain role codes and are not checked against role_defaults.
    catalog.owner_roles = string_set(data.at("role_groups").at("owner"));
    catalog.admin_roles = string_set(data.at("role_groups").at("administrative"));
    const auto dangerous = known_keys(data.at("dangerous"), catalog);
    catalog.dangerous.insert(dangerous.begin(), dangerous.end());
  } catch (const json::exception& error) {
    fail(error.what());
  }
  return catalog;
}

const Catalog& catalog() {
  // A function-local static is initialised once, even with concurrent callers. If parsing throws,
  // the exception reaches the caller and the next call tries again.
  static const Catalog parsed = parse_catalog(catalog_json());
  return parsed;
}

}  // namespace tulpor::permissions::detail
