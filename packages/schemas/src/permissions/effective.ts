import { DEFAULT_ROLE } from "../roles";
import { ALL_PERMISSIONS, ROLE_DEFAULT_PERMISSIONS } from "./catalog";
import type { PermissionKey } from "./catalog-keys";

/** Permission key → flag; only a key whose value is exactly true is held. */
export type PermissionMap = Record<string, boolean>;

/** A custom-role or per-user override map as stored; values other than the boolean true deny. */
export type PermissionGrantMap = Readonly<Record<string, unknown>>;

/**
 * The role's default list; an unknown role (and "super_admin", which has no list) gets none.
 * `Object.hasOwn` keeps prototype names such as "constructor" from being taken for roles.
 */
function defaultsOf(role: string): readonly PermissionKey[] | undefined {
  return Object.hasOwn(ROLE_DEFAULT_PERMISSIONS, role)
    ? ROLE_DEFAULT_PERMISSIONS[role as keyof typeof ROLE_DEFAULT_PERMISSIONS]
    : undefined;
}

/**
 * Every catalog key false, then the role's defaults true, then the custom-role map, then the
 * per-user override map, later steps winning. Map entries are copied whether or not the key is in
 * the catalog; only the boolean true grants, so "true", 1 or null deny like false does.
 */
export function computeEffectivePermissions(
  role: string,
  customRoleMap?: PermissionGrantMap | null,
  overrideMap?: PermissionGrantMap | null,
): PermissionMap {
  const result: PermissionMap = {};
  for (const key of ALL_PERMISSIONS) {
    result[key] = false;
  }
  for (const key of defaultsOf(role) ?? []) {
    result[key] = true;
  }
  for (const map of [customRoleMap, overrideMap]) {
    for (const [key, value] of entriesOf(map)) {
      // defineProperty: a key such as "__proto__" is copied as a key like any other.
      Object.defineProperty(result, key, { value: value === true, enumerable: true, writable: true, configurable: true });
    }
  }
  return result;
}

/** The entries of a map; anything but a plain object (null, an array, a text) has none. */
function entriesOf(map: PermissionGrantMap | null | undefined): [string, unknown][] {
  if (typeof map !== "object" || map === null || Array.isArray(map)) {
    return [];
  }
  return Object.entries(map);
}

/** The set the interface works with: the role's defaults, or the "staff" list for a role without one. */
export function roleDefaultPermissionSet(role: string): ReadonlySet<PermissionKey> {
  return new Set(defaultsOf(role) ?? ROLE_DEFAULT_PERMISSIONS[DEFAULT_ROLE]);
}

function holds(map: Readonly<PermissionMap>, key: string): boolean {
  return Object.hasOwn(map, key) && map[key] === true;
}

/** True when every key is held; true for an empty list. */
export function hasAllPermissions(map: Readonly<PermissionMap>, keys: readonly PermissionKey[]): boolean {
  return keys.every((key) => holds(map, key));
}

/** True when at least one key is held; false for an empty list. */
export function hasAnyPermission(map: Readonly<PermissionMap>, keys: readonly PermissionKey[]): boolean {
  return keys.some((key) => holds(map, key));
}
