/*
 * Answers permission questions from the shared catalog. The lookups read catalog() directly.
 * compute_effective lays a role's defaults, a custom-role map and an override map over an
 * all-false map of catalog keys, and has_any and has_all then query that map.
 */
#include "tulpor/permissions/permissions.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "catalog.h"

namespace tulpor::permissions {
namespace {

// Copies the entries of a JSON object; only the value true grants.
void copy_entries(PermissionMap& result, const nlohmann::json* map) {
  // A null pointer, an array or any other non-object adds nothing rather than throwing.
  if (map == nullptr || !map->is_object()) {
    return;
  }
  for (const auto& [key, value] : map->items()) {
    // Only the JSON boolean true grants; "true", 1 and null all deny. The key is written even when
    // the catalog does not know it.
    result.insert_or_assign(key, value.is_boolean() && value.get<bool>());
  }
}

// A key missing from the map counts as not held.
bool holds(const PermissionMap& map, std::string_view key) {
  const auto found = map.find(key);
  return found != map.end() && found->second;
}

}  // namespace

std::string_view catalog_version() {
  return detail::catalog().version;
}

const std::vector<std::string>& all_permissions() {
  return detail::catalog().keys;
}

bool is_known(std::string_view key) {
  return detail::catalog().known.contains(key);
}

const std::vector<std::string>& role_defaults(std::string_view role) {
  // Static, so the reference returned for a role with no list stays valid after the call.
  static const std::vector<std::string> none;
  const auto& defaults = detail::catalog().role_defaults;
  const auto found = defaults.find(role);
  return found == defaults.end() ? none : found->second;
}

PermissionMap compute_effective(std::string_view role, const nlohmann::json* custom_role_map,
                                const nlohmann::json* override_map) {
  PermissionMap result;
  // Seeding every catalog key with false means the result holds each catalog key, whatever the
  // maps contain.
  for (const auto& key : all_permissions()) {
    result.emplace(key, false);
  }
  for (const auto& key : role_defaults(role)) {
    // insert_or_assign is needed because emplace would keep the false written by the seeding step.
    result.insert_or_assign(key, true);
  }
  copy_entries(result, custom_role_map);
  copy_entries(result, override_map);
  return result;
}

// any_of over an empty span is false and all_of over one is true, which gives the documented
// answers for an empty list.
bool has_any(const PermissionMap& map, std::span<const std::string_view> keys) {
  return std::ranges::any_of(keys, [&](std::string_view key) { return holds(map, key); });
}

bool has_all(const PermissionMap& map, std::span<const std::string_view> keys) {
  return std::ranges::all_of(keys, [&](std::string_view key) { return holds(map, key); });
}

bool is_owner_role(std::string_view role) {
  return detail::catalog().owner_roles.contains(role);
}

bool is_admin_role(std::string_view role) {
  return detail::catalog().admin_roles.contains(role);
}

bool is_dangerous(std::string_view key) {
  return detail::catalog().dangerous.contains(key);
}

}  // namespace tulpor::permissions
