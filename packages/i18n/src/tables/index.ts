import type { Locale, TranslationTable } from "../locales";
import { en } from "./en";
import { kk } from "./kk";
import { ky } from "./ky";
import { ru } from "./ru";
import { tg } from "./tg";
import { uzCyrl } from "./uz-cyrl";
import { uzLatn } from "./uz-latn";

/**
 * One table per locale. Uzbek (Latin) is the source and every offered locale holds each of its
 * keys; Uzbek (Cyrillic) is written from it by `uzbekToCyrillic`; English is the fallback.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": uzLatn,
  "uz-Cyrl": uzCyrl,
  ru,
  kk,
  ky,
  tg,
  en,
};
