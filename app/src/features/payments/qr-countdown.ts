/** Whole seconds from now until the moment, never below 0; 0 when there is no moment. */
export function secondsUntil(moment: string | null, nowMs: number): number {
  if (moment === null) return 0;
  const at = Date.parse(moment);
  if (Number.isNaN(at)) return 0;
  return Math.max(0, Math.round((at - nowMs) / 1000));
}

/** Seconds as minutes, a colon and two-digit seconds: 245 → "4:05". */
export function formatCountdown(seconds: number): string {
  const whole = Math.max(0, Math.trunc(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}
