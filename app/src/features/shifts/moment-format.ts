// Moments in the "uz-UZ" forms, built here rather than with Intl: engines with reduced locale
// data (Debian's Chromium among them) have no Uzbek month names and fall back to other forms.

const SHORT_MONTHS = ["yan", "fev", "mar", "apr", "may", "iyn", "iyl", "avg", "sen", "okt", "noy", "dek"];

function pad(n: number): string {
  return String(n).padStart(2, "0");
}

function valid(iso: string | null | undefined): Date | null {
  if (!iso) return null;
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** Day, short month name, hour and minute in local time: "5-dek, 09:07"; "—" when absent. */
export function shortMoment(iso: string | null | undefined): string {
  const date = valid(iso);
  if (!date) return "—";
  return `${date.getDate()}-${SHORT_MONTHS[date.getMonth()] ?? ""}, ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** Two-digit day and month, four-digit year, hour and minute in local time: "05/12/2026, 09:07"; "—" when absent. */
export function fullMoment(iso: string | null | undefined): string {
  const date = valid(iso);
  if (!date) return "—";
  return `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${date.getFullYear()}, ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
