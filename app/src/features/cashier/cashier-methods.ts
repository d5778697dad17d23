import { formatUzs } from "@tulpor/utils";

/** The methods the cashier's own dialogs offer, in this order. */
export const CASHIER_METHODS = [
  { code: "cash", label: "Naqd" },
  { code: "card", label: "Karta" },
  { code: "transfer", label: "O'tkazma" },
  { code: "click", label: "Click" },
  { code: "payme", label: "Payme" },
  { code: "humo", label: "Humo" },
  { code: "uzcard", label: "Uzcard" },
] as const;
export type CashierMethod = (typeof CASHIER_METHODS)[number]["code"];

/** Labels of the method codes in the cash-flow table and the day report. */
const FLOW_LABELS: Record<string, string> = {
  cash: "Naqd",
  card: "Karta",
  humo: "Humo",
  uzcard: "Uzcard",
  click: "Click",
  payme: "Payme",
  uzum: "Uzum",
  kaspi: "Kaspi",
  transfer: "O‘tkazma",
  bank_transfer: "Bank",
  debt: "Qarz",
  mixed: "Aralash",
  __transfer__: "Inkassatsiya (seyfga)",
};

export function flowMethodLabel(code: string): string {
  return Object.hasOwn(FLOW_LABELS, code) ? (FLOW_LABELS[code] ?? code) : code;
}

/** A figure of the page: the grouped amount and " UZS". */
export const uzs = (amount: number) => `${formatUzs(amount)} UZS`;

/** A list row leaves the cash desk when it is a refund or its amount is below 0. */
export function isOutflow(row: { kind: string; amount_uzs: number }): boolean {
  return row.kind === "refund" || row.amount_uzs < 0;
}

/** "+" or "−" and the absolute amount, as the lists show a row. */
export function signedRowAmount(row: { kind: string; amount_uzs: number }): string {
  return `${isOutflow(row) ? "−" : "+"}${uzs(Math.abs(row.amount_uzs))}`;
}

/** Roles that may cancel payments and book corrections. */
export const ADMIN_ROLES: readonly string[] = ["clinic_admin", "clinic_owner", "super_admin"];
