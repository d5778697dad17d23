#pragma once
// The catalog as read from the embedded catalog.json, once, at first use.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::permissions::detail {

struct Catalog {
  std::string version;
  std::vector<std::string> keys;
  std::set<std::string, std::less<>> known;
  std::map<std::string, std::vector<std::string>, std::less<>> role_defaults;
  std::set<std::string, std::less<>> owner_roles;
  std::set<std::string, std::less<>> admin_roles;
  std::set<std::string, std::less<>> dangerous;
};

// The text of catalog.json (generated source).
std::string_view catalog_json();

// Parses `text`; throws std::runtime_error when it is not a consistent catalog.
Catalog parse_catalog(std::string_view text);

// The embedded catalog, parsed on first call.
const Catalog& catalog();

}  // namespace tulpor::permissions::detail
