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
import { doctorEn } from "./en-doctor";
import { doctorKk } from "./kk-doctor";
import { doctorKy } from "./ky-doctor";
import { doctorRu } from "./ru-doctor";
import { doctorTg } from "./tg-doctor";
import { doctorUzLatn } from "./uz-latn-doctor";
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

/** `base` with the area's texts added, group by group and sub-group by sub-group. */
function withArea<T extends TranslationTree | TranslationTable>(base: T, area: TranslationTree | TranslationTable): T {
  const out: TranslationTree = { ...(base as TranslationTree) };
  for (const [key, value] of Object.entries(area as TranslationTree)) {
    const present = out[key];
    out[key] = typeof value === "object" && typeof present === "object" ? withArea(present, value) : value;
  }
  return out as T;
}

/** The areas that each hand-written locale adds to its base table. */
interface LocaleAreas {
  cashier: TranslationTree;
  journal: TranslationTable;
  forms: TranslationTree | TranslationTable;
  shiftReport: TranslationTree;
  doctor: TranslationTree;
  patientFiles: TranslationTree;
}

/** A locale's whole table: its base with every area's texts added where they belong. */
function localeTable(base: TranslationTable, areas: LocaleAreas): TranslationTable {
  const withGroups = { ...withCashierArea(base, areas.cashier), ...areas.journal, doctor: areas.doctor };
  const withForms = withArea(withGroups, areas.forms);
  return withArea(withForms, { printers: areas.shiftReport, patientProfile: { fileActions: areas.patientFiles } });
}

/**
 * One table per locale. Uzbek (Latin) is the source and every offered locale holds each of its
 * keys; Uzbek (Cyrillic) is written from it by `uzbekToCyrillic`; English is the fallback.
 * Areas with groups of their own (the journal's "journal", "patientProfile" and
 * "appointmentRequests", the doctor's workspace's "doctor") join their locale's table here.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": localeTable(uzLatn, { cashier: cashierAreaUzLatn, journal: journalUzLatn, forms: formsUzLatn, shiftReport: shiftReportSettingsUzLatn, doctor: doctorUzLatn, patientFiles: patientFilesUzLatn }),
  "uz-Cyrl": uzCyrl,
  ru: localeTable(ru, { cashier: cashierAreaRu, journal: journalRu, forms: formsRu, shiftReport: shiftReportSettingsRu, doctor: doctorRu, patientFiles: patientFilesRu }),
  kk: localeTable(kk, { cashier: cashierAreaKk, journal: journalKk, forms: formsKk, shiftReport: shiftReportSettingsKk, doctor: doctorKk, patientFiles: patientFilesKk }),
  ky: localeTable(ky, { cashier: cashierAreaKy, journal: journalKy, forms: formsKy, shiftReport: shiftReportSettingsKy, doctor: doctorKy, patientFiles: patientFilesKy }),
  tg: localeTable(tg, { cashier: cashierAreaTg, journal: journalTg, forms: formsTg, shiftReport: shiftReportSettingsTg, doctor: doctorTg, patientFiles: patientFilesTg }),
  en: localeTable(en, { cashier: cashierAreaEn, journal: journalEn, forms: formsEn, shiftReport: shiftReportSettingsEn, doctor: doctorEn, patientFiles: patientFilesEn }),
};
