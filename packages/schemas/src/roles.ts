/** Base role codes carried in the access token's `app_metadata.role`. */
export const BASE_ROLES = [
  "clinic_owner",
  "clinic_admin",
  "doctor",
  "receptionist",
  "cashier",
  "pharmacist",
  "lab_technician",
  "radiologist",
  "nurse",
  "staff",
] as const;

export type BaseRole = (typeof BASE_ROLES)[number];

/** The operator of the whole system; occurs in tokens but has no default permission set. */
export const SUPER_ADMIN_ROLE = "super_admin";

/** The role of a user whose token names none. */
export const DEFAULT_ROLE: BaseRole = "staff";

/** Owners of a clinic. */
export const OWNER_ROLES: readonly string[] = ["clinic_owner", "clinic_admin"];

/** Owners plus the system operator: the only roles offered destructive administration. */
export const ADMIN_ROLES: readonly string[] = ["clinic_owner", "clinic_admin", SUPER_ADMIN_ROLE];

export function isAdminRole(role: string): boolean {
  return ADMIN_ROLES.includes(role);
}
