import { formatUzs } from "@tulpor/utils";

/**
 * An amount for the printouts in the "uz-UZ" number format: grouped digits (our own grouping,
 * since engines with reduced locale data would group with commas) and, only when the value has a
 * fraction, up to three fraction digits after a comma. A missing or non-finite value prints as 0.
 */
export function receiptMoney(value: number | null | undefined): string {
  const amount = typeof value === "number" && Number.isFinite(value) ? value : 0;
  const thousandths = Math.round(Math.abs(amount) * 1000);
  const whole = Math.floor(thousandths / 1000);
  const fraction = String(thousandths % 1000).padStart(3, "0").replace(/0+$/, "");
  const sign = amount < 0 && thousandths > 0 ? "-" : "";
  return `${sign}${formatUzs(whole)}${fraction === "" ? "" : `,${fraction}`}`;
}

/** An amount followed by the currency word, as the receipts' totals print it. */
export function receiptSum(value: number | null | undefined): string {
  return `${receiptMoney(value)} so'm`;
}
