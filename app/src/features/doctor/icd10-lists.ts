import type { LocalStore } from "./local-store";

/** An ICD-10 entry as the picker keeps it in its recent and favourite lists. */
export interface Icd10Pick {
  code: string;
  name_uz: string;
  name_ru: string;
}

export const ICD10_RECENT_KEY = "icd10-recent";
export const ICD10_FAVORITES_KEY = "icd10-favorites";
export const ICD10_RECENT_MAX = 8;
export const ICD10_FAVORITES_MAX = 20;

function isPick(value: unknown): value is Icd10Pick {
  if (typeof value !== "object" || value === null) return false;
  const { code, name_uz, name_ru } = value as Record<string, unknown>;
  return typeof code === "string" && code !== "" && typeof name_uz === "string" && typeof name_ru === "string";
}

/** A stored list; anything but a list reads as empty, and entries of another shape are left out. */
export function readPicks(store: LocalStore, key: string, max: number): Icd10Pick[] {
  const value = store.read(key);
  if (!Array.isArray(value)) return [];
  return value
    .filter(isPick)
    .slice(0, max)
    .map(({ code, name_uz, name_ru }) => ({ code, name_uz, name_ru }));
}

/** The pick moved to the front of the recent list (an earlier copy removed), at most 8 kept. */
export function withRecent(list: readonly Icd10Pick[], pick: Icd10Pick): Icd10Pick[] {
  return [pick, ...list.filter((entry) => entry.code !== pick.code)].slice(0, ICD10_RECENT_MAX);
}

/** The favourites without the pick when it is one, else with it first; at most 20 kept. */
export function toggledFavorite(list: readonly Icd10Pick[], pick: Icd10Pick): Icd10Pick[] {
  if (list.some((entry) => entry.code === pick.code)) return list.filter((entry) => entry.code !== pick.code);
  return [pick, ...list].slice(0, ICD10_FAVORITES_MAX);
}

export function pickOf(entry: { code: string; name_uz: string; name_ru: string }): Icd10Pick {
  return { code: entry.code, name_uz: entry.name_uz, name_ru: entry.name_ru };
}
