#pragma once
// Effective permissions of a caller, from the shared permission catalog.

#include <tulpor/permissions/permissions.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::auth {

using PermissionMap = tulpor::permissions::PermissionMap;

// The role's default keys, then the custom role's map, then the per-user overrides.
PermissionMap effective_permissions(std::string_view role,
                                    const nlohmann::json* custom_role_map = nullptr,
                                    const nlohmann::json* override_map = nullptr);
// The keys whose value is true, in catalog order.
std::vector<std::string> held_permissions(const PermissionMap& map);
// What the effective map grants. Owner roles get every key from their defaults, but a per-user
// override can still deny one, so no role bypasses the map.
bool holds(const PermissionMap& map, std::string_view key);

}  // namespace tulpor::auth
