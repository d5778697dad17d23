import limits from "./limits.json";

/**
 * The largest amount of whole so'm any money field may carry (10^12 so'm), shared with the
 * server, which compiles the same limits.json in: the interface refuses what the server would.
 * Sums of many such amounts stay far from the 64-bit limit.
 */
export const MAX_AMOUNT_UZS: number = limits.max_amount_uzs;

/** A whole number of so'm within 0..MAX_AMOUNT_UZS (signed: within ±MAX_AMOUNT_UZS). */
export function isAmountUzs(value: unknown, options: { signed?: boolean } = {}): value is number {
  if (typeof value !== "number" || !Number.isSafeInteger(value)) return false;
  return value <= MAX_AMOUNT_UZS && value >= (options.signed ? -MAX_AMOUNT_UZS : 0);
}
