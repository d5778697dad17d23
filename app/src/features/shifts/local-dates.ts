function pad(n: number): string {
  return String(n).padStart(2, "0");
}

/** A moment's local calendar day as "YYYY-MM-DD". */
export function localDateText(moment: Date): string {
  return `${moment.getFullYear()}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
}

/** The shift history's default dates: the first day of the current month and today, on the local calendar. */
export function defaultHistoryDates(now: Date): { from: string; to: string } {
  return { from: localDateText(new Date(now.getFullYear(), now.getMonth(), 1)), to: localDateText(now) };
}

function localMoment(day: string, hours: number, minutes: number, seconds: number): Date {
  const [y, m, d] = day.split("-").map(Number);
  return new Date(y ?? 1970, (m ?? 1) - 1, d ?? 1, hours, minutes, seconds);
}

/** The shifts read for two calendar days: local midnight of the first to 23:59:59 local of the second, as ISO moments. */
export function historyPeriod(fromDay: string, toDay: string): { from: string; to: string } {
  return {
    from: localMoment(fromDay, 0, 0, 0).toISOString(),
    to: localMoment(toDay, 23, 59, 59).toISOString(),
  };
}
