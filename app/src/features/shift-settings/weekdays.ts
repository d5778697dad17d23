/** Shift schedule weekdays, 1 = Monday … 7 = Sunday. */
export const SCHEDULE_WEEKDAYS: readonly { day: number; labelKey: string; label: string }[] = [
  { day: 1, labelKey: "settings.schedules.weekday1", label: "Dush" },
  { day: 2, labelKey: "settings.schedules.weekday2", label: "Sesh" },
  { day: 3, labelKey: "settings.schedules.weekday3", label: "Chor" },
  { day: 4, labelKey: "settings.schedules.weekday4", label: "Pay" },
  { day: 5, labelKey: "settings.schedules.weekday5", label: "Jum" },
  { day: 6, labelKey: "settings.schedules.weekday6", label: "Shan" },
  { day: 7, labelKey: "settings.schedules.weekday7", label: "Yak" },
];

/** Nurse duty weekdays, 0 = Sunday … 6 = Saturday, in the order the form offers them. */
export const NURSE_WEEKDAYS: readonly { day: number; labelKey: string; label: string }[] = [
  { day: 1, labelKey: "settings.nurseRows.weekday1", label: "Du" },
  { day: 2, labelKey: "settings.nurseRows.weekday2", label: "Se" },
  { day: 3, labelKey: "settings.nurseRows.weekday3", label: "Ch" },
  { day: 4, labelKey: "settings.nurseRows.weekday4", label: "Pa" },
  { day: 5, labelKey: "settings.nurseRows.weekday5", label: "Ju" },
  { day: 6, labelKey: "settings.nurseRows.weekday6", label: "Sh" },
  { day: 0, labelKey: "settings.nurseRows.weekday0", label: "Ya" },
];

/** The day's short name in the reader's language; a day out of range shows its number. */
export function nurseWeekdayLabel(day: number, t: (key: string, fallback: string) => string): string {
  const found = NURSE_WEEKDAYS.find((d) => d.day === day);
  return found === undefined ? String(day) : t(found.labelKey, found.label);
}

/** Adds the day when absent, removes it when present; the result stays ascending. */
export function toggleWeekday(days: readonly number[], day: number): number[] {
  const next = days.includes(day) ? days.filter((d) => d !== day) : [...days, day];
  return next.sort((a, b) => a - b);
}
