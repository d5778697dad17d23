/** Each day's bar height as a share of the bar area: count ÷ the largest count (at least 1). */
export function barShares(days: readonly { count: number }[]): number[] {
  const largest = Math.max(1, ...days.map((day) => day.count));
  return days.map((day) => Math.max(0, day.count) / largest);
}
