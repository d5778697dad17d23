// The journal's periods are the clinic's calendar days, Asia/Tashkent (UTC+5 all year, no
// daylight saving), whatever the desk computer's own time zone is, so the figures match the
// server's days.

const TASHKENT_OFFSET_MS = 5 * 60 * 60 * 1000;
const DAY_MS = 24 * 60 * 60 * 1000;

export type PeriodPreset = "today" | "week" | "month" | "range";

export interface Period {
  /** First and last calendar day, "YYYY-MM-DD". */
  fromDay: string;
  toDay: string;
}

/** A moment's Tashkent calendar day, "YYYY-MM-DD". */
export function tashkentDay(moment: Date): string {
  return new Date(moment.getTime() + TASHKENT_OFFSET_MS).toISOString().slice(0, 10);
}

function shiftDay(day: string, days: number): string {
  return new Date(Date.parse(`${day}T00:00:00Z`) + days * DAY_MS).toISOString().slice(0, 10);
}

/** The days of a preset, ending today. */
export function presetPeriod(preset: Exclude<PeriodPreset, "range">, now: Date): Period {
  const today = tashkentDay(now);
  if (preset === "today") return { fromDay: today, toDay: today };
  if (preset === "week") return { fromDay: shiftDay(today, -6), toDay: today };
  return { fromDay: `${today.slice(0, 8)}01`, toDay: today };
}

const DAY_TEXT = /^\d{4}-\d{2}-\d{2}$/;

/** A chosen range with neither day past the other: a first day after the last moves the last along. */
export function orderedRange(fromDay: string, toDay: string): Period {
  if (!DAY_TEXT.test(fromDay) || !DAY_TEXT.test(toDay)) return { fromDay, toDay };
  return fromDay <= toDay ? { fromDay, toDay } : { fromDay, toDay: fromDay };
}

/** The period as ISO moments: the first day's midnight to the last moment of the last day. */
export function periodBounds(period: Period): { from: string; to: string } {
  const start = Date.parse(`${period.fromDay}T00:00:00+05:00`);
  const end = Date.parse(`${period.toDay}T00:00:00+05:00`) + DAY_MS - 1;
  return { from: new Date(start).toISOString(), to: new Date(end).toISOString() };
}
