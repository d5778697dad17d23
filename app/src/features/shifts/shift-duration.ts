type Translate = (key: string, fallback: string, options: { hours: number; minutes: number }) => string;

/**
 * Time since a shift opened in the reader's language ("<hours>s <minutes>d" in Uzbek): whole
 * hours, then the remaining whole minutes.
 */
export function shiftDurationText(openedAt: string, now: Date, t: Translate): string {
  const opened = Date.parse(openedAt);
  const minutes = Number.isNaN(opened) ? 0 : Math.max(0, Math.floor((now.getTime() - opened) / 60_000));
  return t("cashier.shiftDuration", "{{hours}}s {{minutes}}d", { hours: Math.floor(minutes / 60), minutes: minutes % 60 });
}
