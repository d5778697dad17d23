export interface OperatorRoleInfo {
  code: string;
  labelKey: string;
  label: string;
  color: string;
}

/** The roles of shift operators, in the order the forms offer them. */
export const OPERATOR_ROLES: readonly OperatorRoleInfo[] = [
  { code: "cashier", labelKey: "settings.operators.roles.cashier", label: "Kassir", color: "#2563eb" },
  { code: "receptionist", labelKey: "settings.operators.roles.receptionist", label: "Qabulxona", color: "#0891b2" },
  { code: "manager", labelKey: "settings.operators.roles.manager", label: "Menejer", color: "#7c3aed" },
  { code: "admin", labelKey: "settings.operators.roles.admin", label: "Admin", color: "#db2777" },
];

/** The colours offered for operators and schedules. */
export const COLOUR_PALETTE: readonly string[] = [
  "#2563eb",
  "#0891b2",
  "#7c3aed",
  "#db2777",
  "#16a34a",
  "#ea580c",
  "#eab308",
  "#64748b",
];

/** The role's label in the reader's language; an unknown role shows its code. */
export function operatorRoleLabel(role: string, t: (key: string, fallback: string) => string): string {
  const info = OPERATOR_ROLES.find((r) => r.code === role);
  return info === undefined ? role : t(info.labelKey, info.label);
}

export function operatorRoleColour(role: string): string | undefined {
  return OPERATOR_ROLES.find((r) => r.code === role)?.color;
}

/** The round mark of an operator: the first two letters of the name, in capitals. */
export function operatorInitials(fullName: string): string {
  return Array.from(fullName.trim()).slice(0, 2).join("").toLocaleUpperCase("uz");
}

export type OperatorState = "locked" | "active" | "inactive";

/** "PIN bloklangan" while the lock lies in the future, else by the active flag. */
export function operatorState(op: { is_active: boolean; pin_locked_until?: string | null }, now: Date): OperatorState {
  const until = op.pin_locked_until ? Date.parse(op.pin_locked_until) : Number.NaN;
  if (!Number.isNaN(until) && until > now.getTime()) return "locked";
  return op.is_active ? "active" : "inactive";
}
