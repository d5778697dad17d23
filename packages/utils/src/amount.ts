import { MAX_AMOUNT_UZS } from "@tulpor/schemas";
import { formatUzs } from "./money";

/** The one upper bound of every money field, in so'm, shared with the server (its limits table). */
export const MONEY_MAX_UZS: number = MAX_AMOUNT_UZS;

export type AmountReading = { ok: true; value: number; empty: boolean } | { ok: false; message: string };

export interface AmountOptions {
  /** Whether a leading minus is accepted (corrections); refused otherwise. */
  allowNegative?: boolean;
  /** The largest amount accepted; MONEY_MAX_UZS unless a field is bounded tighter. */
  max?: number;
}

const SPACES = /[\u00a0\u202f\u2009]/g;
const PLAIN = /^\d+$/;
/** Digits grouped by threes with one separator kind: "20 000", "20.000", "1,250,000". */
const GROUPED = /^\d{1,3}(?:( )\d{3}(?: \d{3})*|(\.)\d{3}(?:\.\d{3})*|(,)\d{3}(?:,\d{3})*)$/;

export const AMOUNT_MESSAGES = {
  notNumber: "Summani raqamlarda kiriting, masalan 20 000",
  fraction: "Summa butun so‘mda bo‘lishi kerak",
  negative: "Summa manfiy bo‘lishi mumkin emas",
  tooLarge: (max: number) => `Summa juda katta: eng ko‘pi ${formatUzs(max)} so‘m`,
} as const;

/**
 * Reads an amount as a person types it. Digits may be grouped by threes with spaces, dots or
 * commas ("20 000", "20.000", "20,000" are all twenty thousand); an empty field reads as 0 with
 * `empty` set. Anything else — letters, a fraction ("20.5"), a misplaced separator — is refused
 * with a message for the field, never read as some other number.
 */
export function readAmount(text: string, options: AmountOptions = {}): AmountReading {
  const max = options.max ?? MONEY_MAX_UZS;
  let compact = text.trim().replace(SPACES, " ").replace(/ +/g, " ");
  if (compact === "") return { ok: true, value: 0, empty: true };
  let negative = false;
  if (compact.startsWith("-") || compact.startsWith("−")) {
    negative = true;
    compact = compact.slice(1).trimStart();
  }
  let digits: string;
  if (PLAIN.test(compact)) digits = compact;
  else if (GROUPED.test(compact)) digits = compact.replace(/[ .,]/g, "");
  else if (/^\d+[.,]\d+$/.test(compact)) return { ok: false, message: AMOUNT_MESSAGES.fraction };
  else return { ok: false, message: AMOUNT_MESSAGES.notNumber };
  if (negative && !options.allowNegative) return { ok: false, message: AMOUNT_MESSAGES.negative };
  // Compare as text first: a long run of digits must not be rounded into range by a double.
  const trimmed = digits.replace(/^0+(?=\d)/, "");
  if (trimmed.length > String(max).length || Number(trimmed) > max) {
    return { ok: false, message: AMOUNT_MESSAGES.tooLarge(max) };
  }
  const value = Number(trimmed);
  return { ok: true, value: negative && value !== 0 ? -value : 0 + value, empty: false };
}
