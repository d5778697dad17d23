const ROLE_HOMES: Readonly<Record<string, string>> = {
  receptionist: "/reception",
  doctor: "/doctor",
  cashier: "/cashier",
  nurse: "/nurse",
};

/** The home page of a role; every other role, known or not, starts at the dashboard. */
export function roleHomePath(role: string): string {
  return Object.hasOwn(ROLE_HOMES, role) ? (ROLE_HOMES[role] ?? "/dashboard") : "/dashboard";
}
