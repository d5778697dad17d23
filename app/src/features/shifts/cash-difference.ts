import { formatUzs } from "@tulpor/utils";

export type CashDifferenceKind = "even" | "over" | "short";

export interface CashDifference {
  kind: CashDifferenceKind;
  /** counted − expected */
  amount: number;
  /** "mos", "+<n> ortiq" or "<n> kam" (n with its minus sign). */
  text: string;
}

/** The closing dialog's "Farq" row. */
export function cashDifference(counted: number, expected: number): CashDifference {
  const amount = counted - expected;
  if (amount === 0) return { kind: "even", amount, text: "mos" };
  if (amount > 0) return { kind: "over", amount, text: `+${formatUzs(amount)} ortiq` };
  return { kind: "short", amount, text: `${formatUzs(amount)} kam` };
}
