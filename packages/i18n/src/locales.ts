/** The interface locales, in the order they are offered. */
export const LOCALES = ["uz-Latn", "uz-Cyrl", "ru", "kk", "ky", "tg", "en"] as const;

export type Locale = (typeof LOCALES)[number];

/** Each locale named in itself, as a language switch offers it. */
export const LOCALE_NAMES: Readonly<Record<Locale, string>> = {
  "uz-Latn": "O‘zbekcha",
  "uz-Cyrl": "Ўзбекча",
  ru: "Русский",
  kk: "Қазақша",
  ky: "Кыргызча",
  tg: "Тоҷикӣ",
  en: "English",
};

/** True for a code of the list above. */
export function isLocale(code: string): code is Locale {
  return (LOCALES as readonly string[]).includes(code);
}

/** The language every start begins with. */
export const DEFAULT_LOCALE: Locale = "uz-Latn";

/** Looked up when the current language has no text for a key. */
export const FALLBACK_LOCALE: Locale = "en";

/** Top-level groups of every translation table (keys are "group.name"). */
export const TRANSLATION_GROUPS = [
  "app",
  "nav",
  "action",
  "auth",
  "patient",
  "queue",
  "reception",
  "cashier",
  "doctor",
  "dashboard",
  "staff",
  "settings",
  "printers",
  "onboarding",
  "perm",
  "landing",
  "common",
  "journal",
  "patientProfile",
  "appointmentRequests",
] as const;

export type TranslationGroup = (typeof TRANSLATION_GROUPS)[number];

/** Texts of one group; nested objects are allowed for sub-groups. */
export interface TranslationTree {
  [key: string]: string | TranslationTree;
}

export type TranslationTable = Partial<Record<TranslationGroup, TranslationTree>>;
