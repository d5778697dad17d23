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
import { formsEn } from "./en-forms";
import { formsKk } from "./kk-forms";
import { formsKy } from "./ky-forms";
import { formsRu } from "./ru-forms";
import { formsTg } from "./tg-forms";
import { formsUzLatn } from "./uz-latn-forms";

/** A locale's table with the cash desk page's and reports' texts added to its "cashier" group. */
function withCashierArea(table: TranslationTable, area: TranslationTree): TranslationTable {
  return { ...table, cashier: { ...table.cashier, ...area } };
}

/** `base` with the area's texts added, group by group and sub-group by sub-group. */
function withArea<T extends TranslationTree | TranslationTable>(base: T, area: TranslationTree | TranslationTable): T {
  const out: TranslationTree = { ...(base as TranslationTree) };
  for (const [key, value] of Object.entries(area as TranslationTree)) {
    const present = out[key];
    out[key] = typeof value === "object" && typeof present === "object" ? withArea(present, value) : value;
  }
  return out as T;
}

/**
 * One table per locale. Uzbek (Latin) is the source and every offered locale holds each of its
 * keys; Uzbek (Cyrillic) is written from it by `uzbekToCyrillic`; English is the fallback.
 * Areas with groups of their own (the journal's "journal", "patientProfile" and
 * "appointmentRequests") join their locale's table here.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": withArea(withArea({ ...withCashierArea(uzLatn, cashierAreaUzLatn), ...journalUzLatn }, formsUzLatn), { printers: shiftReportSettingsUzLatn }),
  "uz-Cyrl": uzCyrl,
  ru: withArea(withArea({ ...withCashierArea(ru, cashierAreaRu), ...journalRu }, formsRu), { printers: shiftReportSettingsRu }),
  kk: withArea(withArea({ ...withCashierArea(kk, cashierAreaKk), ...journalKk }, formsKk), { printers: shiftReportSettingsKk }),
  ky: withArea(withArea({ ...withCashierArea(ky, cashierAreaKy), ...journalKy }, formsKy), { printers: shiftReportSettingsKy }),
  tg: withArea(withArea({ ...withCashierArea(tg, cashierAreaTg), ...journalTg }, formsTg), { printers: shiftReportSettingsTg }),
  en: withArea(withArea({ ...withCashierArea(en, cashierAreaEn), ...journalEn }, formsEn), { printers: shiftReportSettingsEn }),
};
