import type { Locale, TranslationTable } from "../locales";
import { en } from "./en";
import { journalEn } from "./en-journal";
import { kk } from "./kk";
import { journalKk } from "./kk-journal";
import { ky } from "./ky";
import { journalKy } from "./ky-journal";
import { ru } from "./ru";
import { journalRu } from "./ru-journal";
import { tg } from "./tg";
import { journalTg } from "./tg-journal";
import { uzCyrl } from "./uz-cyrl";
import { uzLatn } from "./uz-latn";
import { journalUzLatn } from "./uz-latn-journal";

/**
 * One table per locale. Uzbek (Latin) is the source and every offered locale holds each of its
 * keys; Uzbek (Cyrillic) is written from it by `uzbekToCyrillic`; English is the fallback.
 * Areas with groups of their own (the journal's "journal", "patientProfile" and
 * "appointmentRequests") join their locale's table here.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": { ...uzLatn, ...journalUzLatn },
  "uz-Cyrl": uzCyrl,
  ru: { ...ru, ...journalRu },
  kk: { ...kk, ...journalKk },
  ky: { ...ky, ...journalKy },
  tg: { ...tg, ...journalTg },
  en: { ...en, ...journalEn },
};
