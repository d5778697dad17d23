import "./zod-config";
export { appMetadataClaimsSchema, readAuthClaims, type AuthClaims } from "./auth-claims";
export {
  ADMIN_ROLES,
  BASE_ROLES,
  DEFAULT_ROLE,
  isAdminRole,
  OWNER_ROLES,
  SUPER_ADMIN_ROLE,
  type BaseRole,
} from "./roles";
export {
  ALL_PERMISSIONS,
  canOpenPage,
  computeEffectivePermissions,
  DANGEROUS_PERMISSIONS,
  hasAllPermissions,
  hasAnyPermission,
  isPermissionKey,
  PAGE_ACCESS,
  pageRequires,
  PERMISSION_KEYS,
  PERMISSION_MODULES,
  PERMISSION_PRESETS,
  PERMISSIONS_CATALOG_VERSION,
  ROLE_DEFAULT_PERMISSIONS,
  roleDefaultPermissionSet,
  roleHomePath,
  type PermissionGrantMap,
  type PermissionKey,
  type PermissionMap,
  type PermissionPreset,
} from "./permissions";
export * from "./records";
export { isAmountUzs, MAX_AMOUNT_UZS } from "./money/limits";
export {
  classifyVital,
  computeBmi,
  criticalVitals,
  VITAL_ACCEPTED_RANGE,
  VITAL_KINDS,
  VITAL_LABEL,
  type BmiResult,
  type CriticalVital,
  type VitalInput,
  type VitalKind,
  type VitalLevel,
  type VitalMeasure,
} from "./vitals/thresholds";
