const GROUP_SEPARATOR = "\u00a0";

/**
 * An amount of so'm with the "uz-UZ" digit grouping, without a unit: 604000 → "604 000" (the
 * separator is a no-break space, as in the full "uz-UZ" locale data). Built here rather than with
 * Intl, because engines with reduced locale data (Debian's Chromium among them) fall back to
 * "604,000".
 */
export function formatUzs(amount: number): string {
  const whole = Math.trunc(amount);
  const digits = String(Math.abs(whole));
  const groups: string[] = [];
  for (let end = digits.length; end > 0; end -= 3) groups.unshift(digits.slice(Math.max(0, end - 3), end));
  return `${whole < 0 ? "-" : ""}${groups.join(GROUP_SEPARATOR)}`;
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
