import { z } from "zod";
import "../zod-config";
import { RULE_MESSAGES } from "./messages";

// Texts with a fixed shape. Each is a plain regular expression (no flags, no look-behind), so the
// server checks the very same source text with its own regex engine.

/** 8-4-4-4-12 hexadecimal digits, any version, either case. */
export const UUID_PATTERN = /^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/;

// Real calendar days: 29 February only in leap years (every 4th year, but of the centuries only
// every 400th).
const LEAP_DAY = "(?:\\d{2}(?:0[48]|[2468][048]|[13579][26])|(?:[02468][048]|[13579][26])00)-02-29";
const COMMON_DAY =
  "\\d{4}-(?:(?:0[13578]|1[02])-(?:0[1-9]|[12]\\d|3[01])|(?:0[469]|11)-(?:0[1-9]|[12]\\d|30)|02-(?:0[1-9]|1\\d|2[0-8]))";
/** A UTC moment: a real date, "T", HH:MM with optional :SS and fraction, and "Z" (no offsets). */
export const ISO_MOMENT_PATTERN = new RegExp(
  `^(?:${LEAP_DAY}|${COMMON_DAY})T(?:[01]\\d|2[0-3]):[0-5]\\d(?::[0-5]\\d(?:\\.\\d+)?)?Z$`,
);

/** An ASCII e-mail address; both letter cases are listed, so no flag is needed. */
export const EMAIL_PATTERN =
  /^(?!\.)(?!.*\.\.)[A-Za-z0-9_'+\-.]*[A-Za-z0-9_+-]@(?:[A-Za-z0-9][A-Za-z0-9-]*\.)+[A-Za-z]{2,}$/;

/** A real calendar day "YYYY-MM-DD" (2024-02-29 passes, 2023-02-29 and 2023-02-30 fail). */
export const CALENDAR_DAY_PATTERN = new RegExp(`^(?:${LEAP_DAY}|${COMMON_DAY})$`);

/** One line of text: no control characters at all (NUL, line breaks, tabs, escape, DEL ...). */
// eslint-disable-next-line no-control-regex -- the control characters are what it refuses
export const SINGLE_LINE_PATTERN = /^[^\x00-\x1F\x7F]*$/;
/** Text of several lines: line breaks and tabs pass, every other control character fails. */
// eslint-disable-next-line no-control-regex -- the control characters are what it refuses
export const MULTI_LINE_PATTERN = /^[^\x00-\x08\x0B\x0C\x0E-\x1F\x7F]*$/;

/** The message of a text with a control character, shared by both text patterns. */
export const CONTROL_CHARACTER_MESSAGE = RULE_MESSAGES.control_character;
/** The message of a day that is not a real "YYYY-MM-DD" calendar day. */
export const CALENDAR_DAY_MESSAGE = RULE_MESSAGES.calendar_day;

/** A 24-hour time of day, two digits each: 07:30 passes, 7:30 and 24:00 fail. */
export const SCHEDULE_TIME_PATTERN = /^(?:[01]\d|2[0-3]):[0-5]\d$/;

/** Every shaped text with the message shown when a value does not fit. */
export const PATTERNS = [
  { name: "uuid", pattern: UUID_PATTERN, message: "Noto'g'ri identifikator (UUID)" },
  { name: "iso_moment", pattern: ISO_MOMENT_PATTERN, message: "Noto'g'ri vaqt: YYYY-MM-DDTHH:MM…Z ko'rinishida bo'lishi kerak" },
  { name: "email", pattern: EMAIL_PATTERN, message: "Noto'g'ri e-pochta manzili" },
  { name: "schedule_time", pattern: SCHEDULE_TIME_PATTERN, message: "Vaqt SS:DD ko'rinishida bo'lishi kerak (00:00–23:59)" },
  { name: "calendar_day", pattern: CALENDAR_DAY_PATTERN, message: CALENDAR_DAY_MESSAGE },
  { name: "single_line", pattern: SINGLE_LINE_PATTERN, message: CONTROL_CHARACTER_MESSAGE },
  { name: "multi_line", pattern: MULTI_LINE_PATTERN, message: CONTROL_CHARACTER_MESSAGE },
] as const;

export type PatternName = (typeof PATTERNS)[number]["name"];

function shaped(name: PatternName) {
  const entry = PATTERNS.find((p) => p.name === name);
  if (!entry) throw new Error(`unknown pattern ${name}`);
  return z.string().regex(entry.pattern, { error: entry.message });
}

export const uuid = () => shaped("uuid");
export const isoMoment = () => shaped("iso_moment");
export const email = () => shaped("email");
export const scheduleTime = () => shaped("schedule_time");
export const calendarDay = () => shaped("calendar_day");
