import { longDayText } from "@tulpor/i18n";

// Dates and times in the Uzbek forms of the interface, built by hand: engines with reduced locale
// data (Debian's Chromium among them) do not know "uz-UZ" and would show English forms.

const two = (n: number) => String(n).padStart(2, "0");

/** The local calendar day as "YYYY-MM-DD" (the value of a date field). */
export function localDateKey(moment: Date): string {
  return `${moment.getFullYear()}-${two(moment.getMonth() + 1)}-${two(moment.getDate())}`;
}

/** The local date as "DD/MM/YYYY". */
export function uzDateText(moment: Date): string {
  return `${two(moment.getDate())}/${two(moment.getMonth() + 1)}/${moment.getFullYear()}`;
}

/** The local time as two-digit hour and minute, "HH:MM". */
export function uzTimeText(moment: Date): string {
  return `${two(moment.getHours())}:${two(moment.getMinutes())}`;
}

/** The long weekday, the day and the long month name: "seshanba, 15-dekabr". */
export function uzLongDayText(moment: Date): string {
  return longDayText(moment, "uz-Latn");
}
