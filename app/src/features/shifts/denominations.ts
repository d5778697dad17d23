import { formatUzs } from "@tulpor/utils";

/** The banknotes counted at closing, largest first; nothing below 1 000 so'm is counted. */
export const DENOMINATIONS: readonly number[] = [200_000, 100_000, 50_000, 20_000, 10_000, 5_000, 2_000, 1_000];

export function denominationLabel(value: number): string {
  return formatUzs(value);
}

/** The sum of the counted notes; counts by banknote value, absent values count as 0. */
export function banknoteTotal(counts: Readonly<Record<number, number>>): number {
  return DENOMINATIONS.reduce((sum, value) => sum + value * (counts[value] ?? 0), 0);
}
