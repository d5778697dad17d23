// The cash desk's days are Tashkent calendar days (UTC+5, no daylight saving), whatever the
// clock of the computer running the page says.

const TASHKENT_OFFSET_MS = 5 * 60 * 60 * 1000;
const DAY_MS = 24 * 60 * 60 * 1000;

export type PeriodKind = "today" | "week" | "month" | "range";

export interface Period {
  /** ISO moments. */
  from: string;
  to: string;
}

const two = (n: number) => String(n).padStart(2, "0");

/** The Tashkent calendar day of a moment, "YYYY-MM-DD". */
export function tashkentDay(moment: Date): string {
  const shifted = new Date(moment.getTime() + TASHKENT_OFFSET_MS);
  return `${shifted.getUTCFullYear()}-${two(shifted.getUTCMonth() + 1)}-${two(shifted.getUTCDate())}`;
}

/** The moment a Tashkent day ("YYYY-MM-DD") begins, plus `days` whole days. */
export function tashkentMidnight(day: string, days = 0): Date {
  const [y, m, d] = day.split("-").map(Number);
  return new Date(Date.UTC(y ?? 1970, (m ?? 1) - 1, d ?? 1) - TASHKENT_OFFSET_MS + days * DAY_MS);
}

const endOf = (day: string) => new Date(tashkentMidnight(day, 1).getTime() - 1);

/**
 * The period of the header's filter: from midnight of its first day to the end of today; a range
 * runs from midnight of its first day to the end of its last. A range with a missing day runs
 * from now to the end of today.
 */
export function periodOf(kind: PeriodKind, now: Date, range: { from: string; to: string } = { from: "", to: "" }): Period {
  const today = tashkentDay(now);
  const untilToday = (first: Date): Period => ({ from: first.toISOString(), to: endOf(today).toISOString() });
  switch (kind) {
    case "today":
      return untilToday(tashkentMidnight(today));
    case "week":
      return untilToday(tashkentMidnight(today, -6));
    case "month":
      return untilToday(tashkentMidnight(`${today.slice(0, 7)}-01`));
    case "range":
      if (range.from === "" || range.to === "") return untilToday(now);
      return { from: tashkentMidnight(range.from).toISOString(), to: endOf(range.to).toISOString() };
  }
}

/** The Tashkent days a period covers, as the expense list and the file name take them. */
export function periodDays(period: Period): { from: string; to: string } {
  return { from: tashkentDay(new Date(period.from)), to: tashkentDay(new Date(period.to)) };
}

/** Today against yesterday in percent; 100 when nothing was taken yesterday. */
export function dayTrendPercent(todayTotal: number, yesterdayTotal: number): number {
  if (yesterdayTotal === 0) return 100;
  return Math.round(((todayTotal - yesterdayTotal) / Math.max(1, yesterdayTotal)) * 100);
}
