/** Shift schedule weekdays, 1 = Monday … 7 = Sunday. */
export const SCHEDULE_WEEKDAYS: readonly { day: number; label: string }[] = [
  { day: 1, label: "Dush" },
  { day: 2, label: "Sesh" },
  { day: 3, label: "Chor" },
  { day: 4, label: "Pay" },
  { day: 5, label: "Jum" },
  { day: 6, label: "Shan" },
  { day: 7, label: "Yak" },
];

/** Nurse duty weekdays, 0 = Sunday … 6 = Saturday, in the order the form offers them. */
export const NURSE_WEEKDAYS: readonly { day: number; label: string }[] = [
  { day: 1, label: "Du" },
  { day: 2, label: "Se" },
  { day: 3, label: "Ch" },
  { day: 4, label: "Pa" },
  { day: 5, label: "Ju" },
  { day: 6, label: "Sh" },
  { day: 0, label: "Ya" },
];

export function nurseWeekdayLabel(day: number): string {
  return NURSE_WEEKDAYS.find((d) => d.day === day)?.label ?? String(day);
}

/** Adds the day when absent, removes it when present; the result stays ascending. */
export function toggleWeekday(days: readonly number[], day: number): number[] {
  const next = days.includes(day) ? days.filter((d) => d !== day) : [...days, day];
  return next.sort((a, b) => a - b);
}
