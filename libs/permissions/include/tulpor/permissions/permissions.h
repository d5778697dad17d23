#pragma once
// The permission catalog (keys `module.action`, role defaults, dangerous keys) and the rule that
// combines a base role with a custom-role map and a per-user override map. The catalog is the
// interface's catalog.json, compiled in at build time.

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::permissions {

// Permission key → flag; a key counts as held only when its flag is true.
using PermissionMap = std::map<std::string, bool, std::less<>>;

std::string_view catalog_version();

// Every key, modules in catalog order and actions in module order.
const std::vector<std::string>& all_permissions();

bool is_known(std::string_view key);

// The base role's default keys in catalog order; every key for the owner roles, none for roles
// without a list ("super_admin" and unknown codes).
const std::vector<std::string>& role_defaults(std::string_view role);

// Every catalog key false, the role's defaults true, then the entries of the custom-role map and
// then of the override map, later ones winning. Entries are copied whether or not the key is in
// the catalog; only the JSON value true grants, any other value denies. A null pointer, or a map
// that is not a JSON object, adds nothing.
PermissionMap compute_effective(std::string_view role,
                                const nlohmann::json* custom_role_map = nullptr,
                                const nlohmann::json* override_map = nullptr);

// At least one key held; false for an empty list.
bool has_any(const PermissionMap& map, std::span<const std::string_view> keys);
// Every key held; true for an empty list.
bool has_all(const PermissionMap& map, std::span<const std::string_view> keys);

// "clinic_owner" and "clinic_admin".
bool is_owner_role(std::string_view role);
// The owner roles and "super_admin".
bool is_admin_role(std::string_view role);

// Keys whose grant and use are audited with higher severity.
bool is_dangerous(std::string_view key);

}  // namespace tulpor::permissions
