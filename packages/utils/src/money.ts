const UZ_NUMBER = new Intl.NumberFormat("uz-UZ", { maximumFractionDigits: 0 });

/** An amount of so'm with the "uz-UZ" digit grouping, without a unit: 604000 → "604 000". */
export function formatUzs(amount: number): string {
  return UZ_NUMBER.format(amount);
}

/**
 * A typed amount read as a whole number: blanks (also the grouping spaces of a pasted amount) are
 * ignored, fractions are cut off, and empty or non-numeric text gives 0.
 */
export function readWholeNumber(text: string): number {
  const compact = text.replace(/[\s\u00a0\u202f]/g, "");
  if (compact === "") return 0;
  const value = Number(compact);
  return Number.isFinite(value) ? Math.trunc(value) : 0;
}

/** As readWholeNumber, with a negative amount counted as 0. */
export function readNonNegativeWhole(text: string): number {
  return Math.max(0, readWholeNumber(text));
}
