/** Time since a shift opened as "<hours>s <minutes>d": whole hours, then the remaining whole minutes. */
export function shiftDurationText(openedAt: string, now: Date): string {
  const opened = Date.parse(openedAt);
  const minutes = Number.isNaN(opened) ? 0 : Math.max(0, Math.floor((now.getTime() - opened) / 60_000));
  return `${Math.floor(minutes / 60)}s ${minutes % 60}d`;
}
