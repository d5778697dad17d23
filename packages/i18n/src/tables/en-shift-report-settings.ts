import type { TranslationTree } from "../locales";

// English texts of the shift report settings on the receipt printer page (group "printers":
// "shiftReport" and the payslip note).

export const shiftReportSettingsEn: TranslationTree = {
  payslipNote: "Payslip print settings will appear here once that section is ready.",
  shiftReport: {
    cancel: "Cancel",
    cardText: "Print the report when a shift closes as an A4 PDF or on 80mm or 58mm paper. You choose which sections show and how it looks.",
    cardTitle: "Shift report print settings",
    dialogTitle: "Shift report settings",
    families: {
      monospace: "Monospace (receipt standard)",
      "sans-serif": "Sans-serif (modern)",
      serif: "Serif (bookish)",
    },
    family: "Typeface",
    footer: "Footer text",
    maxRows: "Most transactions on a thermal printer",
    maxRowsHint: "How many transactions a thermal receipt shows (to save paper)",
    open: "Set up and test",
    paper: "Default paper size",
    paper58: "58mm thermal",
    paper80: "80mm thermal",
    paperA4: "A4 sheet (PDF)",
    reportTitle: "Title text",
    reset: "Defaults",
    resetDone: "Defaults restored",
    sampleTitle: "Test print (with sample data)",
    save: "Save",
    saved: "Shift report settings saved",
    sections: {
      clinic_header: "Clinic header (name, address, phone)",
      operator_info: "Duty operator",
      period_info: "Shift start and end dates",
      kpi_block: "Key figures (takings, expenses, profit)",
      transactions_table: "Transactions table",
      expenses_table: "Expenses table",
      staff_list: "Staff who worked",
      salary_payouts: "Salaries paid",
      cash_breakdown: "Cash/card/online breakdown",
      signatures: "Signature lines (duty operator + manager)",
      footer: "Footer text",
    },
    sectionsTitle: "Sections to print",
    style: "Font style",
    styleItalic: "Italic",
    styleNormal: "Regular",
    thermalFont: "Thermal printer font size (px)",
    weight: "Font weight",
    weights: {
      light: "Light (300)",
      normal: "Regular (400)",
      medium: "Medium (500)",
      bold: "Bold (700)",
    },
  },
};
