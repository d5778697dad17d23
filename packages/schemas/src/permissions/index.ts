export {
  ALL_PERMISSIONS,
  CATALOG_ROLE_GROUPS,
  DANGEROUS_PERMISSIONS,
  isPermissionKey,
  PERMISSION_MODULES,
  PERMISSION_PRESETS,
  PERMISSIONS_CATALOG_VERSION,
  ROLE_DEFAULT_PERMISSIONS,
  type PermissionPreset,
} from "./catalog";
export { PERMISSION_KEYS, type PermissionKey } from "./catalog-keys";
export {
  computeEffectivePermissions,
  hasAllPermissions,
  hasAnyPermission,
  roleDefaultPermissionSet,
  type PermissionGrantMap,
  type PermissionMap,
} from "./effective";
export { canOpenPage, PAGE_ACCESS, pageRequires, roleHomePath } from "./pages";
