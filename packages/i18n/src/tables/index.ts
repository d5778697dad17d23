import type { Locale, TranslationTable } from "../locales";
import { en } from "./en";
import { uzLatn } from "./uz-latn";

/**
 * One table per locale. Uzbek (Latin) is complete; English is the fallback. The other locales are
 * registered now and filled as their translations arrive — until then their lookups fall back to
 * English and then to the default text given where the text is used.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": uzLatn,
  "uz-Cyrl": {},
  ru: {},
  kk: {},
  ky: {},
  tg: {},
  en,
};
