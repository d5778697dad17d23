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
import { shiftReportSettingsEn } from "./en-shift-report-settings";
import { shiftReportSettingsKk } from "./kk-shift-report-settings";
import { shiftReportSettingsKy } from "./ky-shift-report-settings";
import { shiftReportSettingsRu } from "./ru-shift-report-settings";
import { shiftReportSettingsTg } from "./tg-shift-report-settings";
import { shiftReportSettingsUzLatn } from "./uz-latn-shift-report-settings";

/** A locale's table with the cash desk page's and reports' texts added to its "cashier" group. */
function withCashierArea(table: TranslationTable, area: TranslationTree): TranslationTable {
  return { ...table, cashier: { ...table.cashier, ...area } };
}
/** A locale's table with the shift report settings' texts added to its "printers" group. */
function withShiftReportSettings(table: TranslationTable, area: TranslationTree): TranslationTable {
  return { ...table, printers: { ...table.printers, ...area } };
}
/**
 * One table per locale. Uzbek (Latin) is the source and every offered locale holds each of its
 * keys; Uzbek (Cyrillic) is written from it by `uzbekToCyrillic`; English is the fallback.
 * Areas with groups of their own (the journal's "journal", "patientProfile" and
 * "appointmentRequests") join their locale's table here.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": { ...withShiftReportSettings(withCashierArea(uzLatn, cashierAreaUzLatn), shiftReportSettingsUzLatn), ...journalUzLatn },
  "uz-Cyrl": uzCyrl,
  ru: { ...withShiftReportSettings(withCashierArea(ru, cashierAreaRu), shiftReportSettingsRu), ...journalRu },
  kk: { ...withShiftReportSettings(withCashierArea(kk, cashierAreaKk), shiftReportSettingsKk), ...journalKk },
  ky: { ...withShiftReportSettings(withCashierArea(ky, cashierAreaKy), shiftReportSettingsKy), ...journalKy },
  tg: { ...withShiftReportSettings(withCashierArea(tg, cashierAreaTg), shiftReportSettingsTg), ...journalTg },
  en: { ...withShiftReportSettings(withCashierArea(en, cashierAreaEn), shiftReportSettingsEn), ...journalEn },
};
