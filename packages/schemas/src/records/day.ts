import { RULE_MESSAGES } from "./messages";
import { calendarDay } from "./patterns";

/** Today "YYYY-MM-DD" in the clinics' time zone, whatever the machine's own zone is. */
export function clinicToday(now: Date = new Date()): string {
  return new Intl.DateTimeFormat("en-CA", { timeZone: "Asia/Tashkent" }).format(now);
}

/** The message of a day outside its window; the server words it the same way. */
export function dayRangeMessage(from: string, to: string): string {
  return RULE_MESSAGES.day_range.replace("{from}", from).replace("{to}", to);
}

/** The first day a birth date may be; the last is today. */
export const EARLIEST_BIRTH_DATE = "1900-01-01";

/**
 * A birth date: a real calendar day from 1900-01-01 to today. The window moves with the calendar,
 * so it is a check of its own and not part of the exported record (the server applies the same
 * window).
 */
export const birthDate = () =>
  calendarDay().check((ctx) => {
    const today = clinicToday();
    if (ctx.value < EARLIEST_BIRTH_DATE || ctx.value > today)
      ctx.issues.push({ code: "custom", input: ctx.value, message: dayRangeMessage(EARLIEST_BIRTH_DATE, today) });
  });
