import { OWNER_ROLES } from "../roles";
import type { PermissionKey } from "./catalog-keys";
import { roleDefaultPermissionSet } from "./effective";

/**
 * The pages a user can be sent to, in menu order, each with the keys that let a user work there
 * ("any of"). The side menu offers a page only to holders of its keys, and a role lands on a page
 * from this list, so both read the same rule. The keys are those the server asks for on the page's
 * own reads and actions: the reception desk books payments to the open shift, so it needs
 * "cashier.accept_payment" — a role without it would see a desk whose shift it cannot read.
 */
export const PAGE_ACCESS: readonly { path: string; requires: readonly PermissionKey[] }[] = [
  { path: "/dashboard", requires: ["analytics.view_self"] },
  { path: "/reception", requires: ["cashier.accept_payment"] },
  { path: "/queue", requires: ["queue.view"] },
  { path: "/appointment-requests", requires: ["appointments.view"] },
  { path: "/doctor", requires: ["doctor_view.view"] },
  { path: "/diagnostics", requires: ["diagnostics.view"] },
  { path: "/lab", requires: ["lab.view"] },
  { path: "/lab-workstation", requires: ["lab.view"] },
  { path: "/pharmacy", requires: ["pharmacy.view"] },
  { path: "/inpatient", requires: ["inpatient.view"] },
  { path: "/dental", requires: ["dental.view"] },
  { path: "/nurse", requires: ["nurse.view_tasks"] },
  { path: "/nurse-requests", requires: ["home_nurse.view"] },
  { path: "/cashier", requires: ["cashier.view"] },
  { path: "/journal", requires: ["audit.view", "cashier.view"] },
  { path: "/payroll", requires: ["payroll.view_own"] },
  { path: "/analytics", requires: ["analytics.view_self", "analytics.view_clinic"] },
  { path: "/marketing", requires: ["marketing.view"] },
  { path: "/reviews", requires: ["marketing.view"] },
  { path: "/settings", requires: ["settings.view"] },
];

/** The page a role starts on when it can use it; otherwise the first page of the menu it can. */
const ROLE_HOMES: Readonly<Record<string, string>> = {
  receptionist: "/reception",
  doctor: "/doctor",
  cashier: "/cashier",
  nurse: "/nurse",
};

/** The keys of a listed page; undefined for a path the list does not name. */
export function pageRequires(path: string): readonly PermissionKey[] | undefined {
  return PAGE_ACCESS.find((page) => page.path === path)?.requires;
}

/**
 * Whether a user may be offered `path`: owners every page, others a page whose keys they hold
 * any of (`can` is "any of"). A page without keys is open to everybody.
 */
export function canOpenPage(path: string, role: string, can: (...keys: PermissionKey[]) => boolean): boolean {
  if (OWNER_ROLES.includes(role)) return true;
  const requires = pageRequires(path) ?? [];
  return requires.length === 0 || can(...requires);
}

/**
 * Where a role lands: its own home when its default set opens it, else the first page of the menu
 * that set opens ("/dashboard" for a role that opens none — no base role is such). Every base role,
 * and every unknown one (which gets the "staff" set), lands on a page it can use.
 */
export function roleHomePath(role: string): string {
  const held = roleDefaultPermissionSet(role);
  const can = (...keys: PermissionKey[]) => keys.some((key) => held.has(key));
  const own = Object.hasOwn(ROLE_HOMES, role) ? ROLE_HOMES[role] : undefined;
  if (own !== undefined && canOpenPage(own, role, can)) return own;
  return PAGE_ACCESS.find((page) => canOpenPage(page.path, role, can))?.path ?? "/dashboard";
}
