import { receiptMoney } from "../print-receipt/money-text";

const two = (n: number) => String(n).padStart(2, "0");

/** Local "DD.MM.YYYY, HH:MM" of an ISO moment (built by hand: not every engine has "uz-UZ" data). */
export function reportMoment(iso: string | null | undefined): string {
  if (!iso) return "";
  const moment = new Date(iso);
  if (Number.isNaN(moment.getTime())) return "";
  return `${two(moment.getDate())}.${two(moment.getMonth() + 1)}.${moment.getFullYear()}, ${two(moment.getHours())}:${two(moment.getMinutes())}`;
}

/** Local "HH:MM" of an ISO moment. */
export function reportTime(iso: string | null | undefined): string {
  if (!iso) return "";
  const moment = new Date(iso);
  if (Number.isNaN(moment.getTime())) return "";
  return `${two(moment.getHours())}:${two(moment.getMinutes())}`;
}

/** A grouped amount with the currency word. */
export const som = (amount: number) => `${receiptMoney(amount)} so'm`;

/** "−" and the absolute amount for a negative one (U+2212, as on screen). */
export function signedMoney(amount: number): string {
  return amount < 0 ? `−${receiptMoney(Math.abs(amount))}` : receiptMoney(amount);
}

/** A text's code points: what the receipt printer's layout counts as characters. */
export const codePoints = (text: string): string[] => Array.from(text);

/** The text cut to `max` code points, with "…" as its last one when it was longer. */
export function cut(text: string, max: number): string {
  const chars = codePoints(text);
  return chars.length <= max ? text : `${chars.slice(0, Math.max(0, max - 1)).join("")}…`;
}
