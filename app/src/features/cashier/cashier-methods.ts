import { formatUzs } from "@tulpor/utils";

/** The methods the cashier's own dialogs offer, in this order. */
export const CASHIER_METHODS = [
  { code: "cash", labelKey: "reception.desk.method.cash", label: "Naqd" },
  { code: "card", labelKey: "cashier.page.methodCard", label: "Karta" },
  { code: "transfer", labelKey: "reception.desk.method.transfer", label: "O‘tkazma" },
  { code: "click", labelKey: "reception.desk.method.click", label: "Click" },
  { code: "payme", labelKey: "reception.desk.method.payme", label: "Payme" },
  { code: "humo", labelKey: "reception.desk.method.humo", label: "Humo" },
  { code: "uzcard", labelKey: "reception.desk.method.uzcard", label: "Uzcard" },
] as const;
export type CashierMethod = (typeof CASHIER_METHODS)[number]["code"];

/** Keys and Uzbek texts of the method codes in the cash-flow table and the day report. */
const FLOW_LABELS: Record<string, readonly [string, string]> = {
  cash: ["reception.desk.method.cash", "Naqd"],
  card: ["cashier.page.methodCard", "Karta"],
  humo: ["reception.desk.method.humo", "Humo"],
  uzcard: ["reception.desk.method.uzcard", "Uzcard"],
  click: ["reception.desk.method.click", "Click"],
  payme: ["reception.desk.method.payme", "Payme"],
  transfer: ["reception.desk.method.transfer", "O‘tkazma"],
  debt: ["reception.desk.method.debt", "Qarz"],
  mixed: ["journal.mixed", "Aralash"],
  __transfer__: ["cashier.report.day.transfers", "Inkassatsiya (seyfga)"],
};
const PLAIN_LABELS: Record<string, string> = { uzum: "Uzum", kaspi: "Kaspi", bank_transfer: "Bank" };

type Translate = (key: string, fallback: string) => string;
/** Without a translator the Uzbek text, as the printed day report names a method. */
const asUzbek: Translate = (_key, fallback) => fallback;

export function flowMethodLabel(code: string, t: Translate = asUzbek): string {
  const keyed = Object.hasOwn(FLOW_LABELS, code) ? FLOW_LABELS[code] : undefined;
  if (keyed) return t(keyed[0], keyed[1]);
  return Object.hasOwn(PLAIN_LABELS, code) ? (PLAIN_LABELS[code] ?? code) : code;
}

/** Keys and Uzbek texts of the money kinds the payments list shows. */
const KIND_LABELS: Record<string, readonly [string, string]> = {
  payment: ["cashier.page.kind.payment", "To‘lov"],
  refund: ["cashier.page.kind.refund", "Qaytarish"],
  deposit: ["cashier.page.kind.deposit", "Depozit"],
  adjustment: ["cashier.page.kind.adjustment", "Tuzatish"],
  deposit_withdrawal: ["cashier.page.kind.deposit_withdrawal", "Depozit qaytarildi"],
};

/** A money kind in the reader's language; an unknown kind as its code. */
export function kindLabel(kind: string, t: Translate = asUzbek): string {
  const keyed = Object.hasOwn(KIND_LABELS, kind) ? KIND_LABELS[kind] : undefined;
  return keyed ? t(keyed[0], keyed[1]) : kind;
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
