const SHORT_MOMENT = new Intl.DateTimeFormat("uz-UZ", { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });
const FULL_MOMENT = new Intl.DateTimeFormat("uz-UZ", {
  day: "2-digit",
  month: "2-digit",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
});

function valid(iso: string | null | undefined): Date | null {
  if (!iso) return null;
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** Short month name, day, hour and minute ("uz-UZ"); "—" when absent. */
export function shortMoment(iso: string | null | undefined): string {
  const date = valid(iso);
  return date ? SHORT_MOMENT.format(date) : "—";
}

/** Two-digit day and month, four-digit year, hour and minute ("uz-UZ"); "—" when absent. */
export function fullMoment(iso: string | null | undefined): string {
  const date = valid(iso);
  return date ? FULL_MOMENT.format(date) : "—";
}
