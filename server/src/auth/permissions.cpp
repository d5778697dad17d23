/*
 * Thin wrappers over the shared permission catalog: effective maps come from compute_effective,
 * and a lookup treats a missing key like a false one.
 */
#include "auth/permissions.h"

#include <tulpor/permissions/permissions.h>

namespace tulpor::auth {

PermissionMap effective_permissions(std::string_view role, const nlohmann::json* custom_role_map,
                                    const nlohmann::json* override_map) {
  return tulpor::permissions::compute_effective(role, custom_role_map, override_map);
}

std::vector<std::string> held_permissions(const PermissionMap& map) {
  std::vector<std::string> out;
  // Walking the catalog rather than the map gives catalog order and skips any key the catalog does
  // not list.
  for (const auto& key : tulpor::permissions::all_permissions()) {
    if (holds(map, key))
      out.push_back(key);
  }
  return out;
}

bool holds(const PermissionMap& map, std::string_view key) {
  const auto it = map.find(key);
  return it != map.end() && it->second;
}

}  // namespace tulpor::auth
