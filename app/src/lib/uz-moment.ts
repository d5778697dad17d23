// Dates of the journal pages in the Uzbek forms, built by hand: engines with reduced locale data
// (Debian's Chromium among them) have no "uz-UZ" month names.

const SHORT_MONTHS = ["yan", "fev", "mar", "apr", "may", "iyn", "iyl", "avg", "sen", "okt", "noy", "dek"];

const pad = (n: number) => String(n).padStart(2, "0");

function valid(iso: string | null | undefined): Date | null {
  if (!iso) return null;
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "05.12.2026 09:07" in local time; "—" when absent or unreadable. */
export function dateTimeText(iso: string | null | undefined): string {
  const date = valid(iso);
  if (!date) return "—";
  return `${pad(date.getDate())}.${pad(date.getMonth() + 1)}.${date.getFullYear()} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** The four-digit year, the short month name and the day: "2026-yil 5-dek"; "—" when absent or unreadable. */
export function yearMonthDayText(iso: string | null | undefined): string {
  const date = valid(iso);
  if (!date) return "—";
  return `${date.getFullYear()}-yil ${date.getDate()}-${SHORT_MONTHS[date.getMonth()] ?? ""}`;
}

/** The short month name, the day and the two-digit time: "5-dek, 09:07"; "—" when absent. */
export function monthDayTimeText(iso: string | null | undefined): string {
  const date = valid(iso);
  if (!date) return "—";
  return `${date.getDate()}-${SHORT_MONTHS[date.getMonth()] ?? ""}, ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** A "YYYY-MM-DD" day as "05.12.2026". */
export function dayText(day: string): string {
  const [y, m, d] = day.split("-");
  return y && m && d ? `${d}.${m}.${y}` : "—";
}
