import { readStored, removeStored, writeStored } from "../print-receipt/storage";

/** Where the shift report's appearance is kept (local storage, JSON). */
export const SHIFT_REPORT_SETTINGS_KEY = "tulpor_shift_report_settings_v1";

export type ShiftReportPaper = "58mm" | "80mm" | "a4";
export type ShiftFontFamily = "monospace" | "sans-serif" | "serif";
export type ShiftFontWeight = "light" | "normal" | "medium" | "bold";

/** The parts of a shift report, in print order of the settings page. */
export const SHIFT_REPORT_SECTIONS = [
  "clinic_header",
  "operator_info",
  "period_info",
  "kpi_block",
  "transactions_table",
  "expenses_table",
  "staff_list",
  "salary_payouts",
  "cash_breakdown",
  "signatures",
  "footer",
] as const;
export type ShiftReportSection = (typeof SHIFT_REPORT_SECTIONS)[number];

export const SHIFT_REPORT_SECTION_LABELS: Record<ShiftReportSection, string> = {
  clinic_header: "Klinika sarlavhasi (nomi, manzili, telefon)",
  operator_info: "Navbatchi (operator) ma'lumoti",
  period_info: "Smena boshi va oxiri sanasi",
  kpi_block: "Asosiy ko'rsatkichlar (tushum, rasxot, foyda)",
  transactions_table: "Tranzaksiyalar jadvali",
  expenses_table: "Rasxotlar jadvali",
  staff_list: "Ishlagan xodimlar ro'yxati",
  salary_payouts: "Berilgan maoshlar",
  cash_breakdown: "Naqd/karta/online tafsilot",
  signatures: "Imzo qatorlari (navbatchi + boshlig'i)",
  footer: "Pastki matn (footer)",
};

export const SHIFT_FONT_FAMILY_LABELS: Record<ShiftFontFamily, string> = {
  monospace: "Monospace (chek standart)",
  "sans-serif": "Sans-serif (zamonaviy)",
  serif: "Serif (kitobiy)",
};

export const SHIFT_FONT_FAMILY_CSS: Record<ShiftFontFamily, string> = {
  monospace: "'JetBrains Mono', 'Courier New', ui-monospace, monospace",
  "sans-serif": "'Inter', 'Segoe UI', 'Helvetica Neue', Arial, sans-serif",
  serif: "'Times New Roman', Georgia, serif",
};

export const SHIFT_FONT_WEIGHT_LABELS: Record<ShiftFontWeight, string> = {
  light: "Yengil (300)",
  normal: "Oddiy (400)",
  medium: "O'rta (500)",
  bold: "Qalin (700)",
};

export const SHIFT_FONT_WEIGHT_CSS: Record<ShiftFontWeight, number> = { light: 300, normal: 400, medium: 500, bold: 700 };

export interface ShiftReportSettings {
  paper_width: ShiftReportPaper;
  title: string;
  sections: Record<ShiftReportSection, boolean>;
  thermal_font_size: number;
  font_family: ShiftFontFamily;
  font_weight: ShiftFontWeight;
  font_style: "normal" | "italic";
  footer_note: string;
  max_transactions_thermal: number;
}

export function defaultShiftReportSettings(): ShiftReportSettings {
  return {
    paper_width: "a4",
    title: "Smena hisoboti",
    sections: Object.fromEntries(SHIFT_REPORT_SECTIONS.map((section) => [section, true])) as Record<ShiftReportSection, boolean>,
    thermal_font_size: 11,
    font_family: "monospace",
    font_weight: "normal",
    font_style: "normal",
    footer_note: "Tulpor Clinic CRM",
    max_transactions_thermal: 30,
  };
}

type Check = (value: unknown) => boolean;
const oneOf =
  (...values: readonly unknown[]): Check =>
  (value) =>
    values.includes(value);
const isText: Check = (value) => typeof value === "string";
const isCount =
  (min: number, max: number): Check =>
  (value) =>
    typeof value === "number" && Number.isInteger(value) && value >= min && value <= max;

/** What a stored field must look like to be taken over the default; anything else keeps the default. */
const FIELD_CHECKS: Record<Exclude<keyof ShiftReportSettings, "sections">, Check> = {
  paper_width: oneOf("58mm", "80mm", "a4"),
  title: isText,
  thermal_font_size: isCount(6, 32),
  font_family: oneOf("monospace", "sans-serif", "serif"),
  font_weight: oneOf("light", "normal", "medium", "bold"),
  font_style: oneOf("normal", "italic"),
  footer_note: isText,
  max_transactions_thermal: isCount(0, 1000),
};

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * The stored settings over the defaults: each field that is stored with a fitting value replaces
 * its default, and the sections are merged flag by flag, so a section the stored object lacks
 * keeps its default. Absent or unreadable storage gives the defaults.
 */
export function getShiftReportSettings(): ShiftReportSettings {
  const settings = defaultShiftReportSettings();
  const text = readStored(SHIFT_REPORT_SETTINGS_KEY);
  if (text === null) return settings;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return settings;
  }
  if (!isRecord(stored)) return settings;
  const out = settings as unknown as Record<string, unknown>;
  for (const [field, check] of Object.entries(FIELD_CHECKS)) {
    if (check(stored[field])) out[field] = stored[field];
  }
  const sections = stored.sections;
  if (isRecord(sections)) {
    for (const section of SHIFT_REPORT_SECTIONS) {
      const flag = sections[section];
      if (typeof flag === "boolean") settings.sections[section] = flag;
    }
  }
  return settings;
}

/** Writes the whole record. */
export function saveShiftReportSettings(settings: ShiftReportSettings): void {
  writeStored(SHIFT_REPORT_SETTINGS_KEY, JSON.stringify(settings));
}

/** Forgets the stored record and gives the defaults. */
export function resetShiftReportSettings(): ShiftReportSettings {
  removeStored(SHIFT_REPORT_SETTINGS_KEY);
  return defaultShiftReportSettings();
}
