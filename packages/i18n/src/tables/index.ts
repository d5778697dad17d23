import type { Locale, TranslationTable, TranslationTree } from "../locales";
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
import { cashierAreaEn } from "./en-cashier";
import { cashierAreaKk } from "./kk-cashier";
import { cashierAreaKy } from "./ky-cashier";
import { cashierAreaRu } from "./ru-cashier";
import { cashierAreaTg } from "./tg-cashier";
import { cashierAreaUzLatn } from "./uz-latn-cashier";
import { journalUzLatn } from "./uz-latn-journal";
import { patientFilesEn } from "./en-patient-files";
import { patientFilesKk } from "./kk-patient-files";
import { patientFilesKy } from "./ky-patient-files";
import { patientFilesRu } from "./ru-patient-files";
import { patientFilesTg } from "./tg-patient-files";
import { patientFilesUzLatn } from "./uz-latn-patient-files";

/** A locale's table with the cash desk page's and reports' texts added to its "cashier" group. */
function withCashierArea(table: TranslationTable, area: TranslationTree): TranslationTable {
  return { ...table, cashier: { ...table.cashier, ...area } };
}
/** The journal area's groups with the patient files' actions added to "patientProfile.fileActions". */
function withFileActions<T extends { patientProfile: TranslationTree }>(area: T, actions: TranslationTree): T {
  return { ...area, patientProfile: { ...area.patientProfile, fileActions: actions } };
}
/**
 * One table per locale. Uzbek (Latin) is the source and every offered locale holds each of its
 * keys; Uzbek (Cyrillic) is written from it by `uzbekToCyrillic`; English is the fallback.
 * Areas with groups of their own (the journal's "journal", "patientProfile" and
 * "appointmentRequests") join their locale's table here.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": { ...withCashierArea(uzLatn, cashierAreaUzLatn), ...withFileActions(journalUzLatn, patientFilesUzLatn) },
  "uz-Cyrl": uzCyrl,
  ru: { ...withCashierArea(ru, cashierAreaRu), ...withFileActions(journalRu, patientFilesRu) },
  kk: { ...withCashierArea(kk, cashierAreaKk), ...withFileActions(journalKk, patientFilesKk) },
  ky: { ...withCashierArea(ky, cashierAreaKy), ...withFileActions(journalKy, patientFilesKy) },
  tg: { ...withCashierArea(tg, cashierAreaTg), ...withFileActions(journalTg, patientFilesTg) },
  en: { ...withCashierArea(en, cashierAreaEn), ...withFileActions(journalEn, patientFilesEn) },
};
