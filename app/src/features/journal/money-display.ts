import { formatUzs } from "@tulpor/utils";

/** The true minus sign, so a negative amount does not read as a dash. */
export const MINUS = "−";

/** A signed amount grouped, "−" before money out: −50000 → "−50 000". */
export function signedAmountText(amount: number): string {
  const grouped = formatUzs(Math.abs(amount));
  return amount < 0 ? `${MINUS}${grouped}` : grouped;
}

/** The colour of a row's amount: money out or a debt red, a refund amber, anything else green. */
export function amountToneClass(amount: number, status: string): string {
  if (amount < 0 || status === "debt") return "text-red-600 dark:text-red-400";
  if (status === "refund") return "text-amber-600 dark:text-amber-400";
  return "text-emerald-700 dark:text-emerald-400";
}

/** The amount field keeps digits only ("1 2a3" → "123"); the value sent is that number, 0 when none. */
export function amountDigits(text: string): string {
  return text.replace(/\D/g, "").replace(/^0+(?=\d)/, "").slice(0, 13);
}

export function amountFilterValue(digits: string): number {
  const value = Number(digits);
  return Number.isFinite(value) ? value : 0;
}
