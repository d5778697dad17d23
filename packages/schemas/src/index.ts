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
