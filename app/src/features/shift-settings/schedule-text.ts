import type { I18nText } from "@tulpor/api-client";

/** A schedule's name: "uz-Latn", else "ru", else the first text there is. */
export function scheduleName(name: I18nText | null | undefined): string {
  if (!name) return "";
  const uz = name["uz-Latn"];
  if (uz) return uz;
  const ru = name.ru;
  if (ru) return ru;
  return Object.values(name).find((text) => !!text) ?? "";
}

/** "HH:MM" of a "HH:MM:SS" time. */
export function timeHHMM(time: string | null | undefined): string {
  return (time ?? "").slice(0, 5);
}

/** "<start> – <end>" with the first five characters of each time. */
export function scheduleWindow(start: string, end: string): string {
  return `${timeHHMM(start)} – ${timeHHMM(end)}`;
}
