import type { TranslationTree } from "../locales";

// Kyrgyz texts of the shift report settings on the receipt printer page (group "printers":
// "shiftReport" and the payslip note).

export const shiftReportSettingsKy: TranslationTree = {
  payslipNote: "Айлык барагын басып чыгаруу жөндөөлөрү тиешелүү бөлүм даяр болгондо ушул жерде чыгат.",
  shiftReport: {
    cancel: "Жокко чыгаруу",
    cardText: "Смена жабылганда отчётту А4 баракта (файл) же 80 мм, 58 мм лентада чыгаруу. Кайсы бөлүмдөр көрүнөрүн жана көрүнүшүн өзүңүз жөндөйсүз.",
    cardTitle: "Смена отчётун басып чыгаруу жөндөөлөрү",
    dialogTitle: "Смена отчётунун жөндөөлөрү",
    families: {
      monospace: "Бирдей жазуу (чек стандарты)",
      "sans-serif": "Засечкасыз (заманбап)",
      serif: "Засечкалуу (китептик)",
    },
    family: "Шрифт түрү",
    footer: "Төмөнкү текст",
    maxRows: "Термопринтерде эң көп транзакция",
    maxRowsHint: "Термочекте канча транзакция көрсөтүү (кагазды үнөмдөө үчүн)",
    open: "Жөндөө жана сыноо",
    paper: "Демейки кагаз өлчөмү",
    paper58: "58 мм термо",
    paper80: "80 мм термо",
    paperA4: "А4 барак (файл)",
    reportTitle: "Аталыш тексти",
    reset: "Демейки",
    resetDone: "Демейки жөндөөлөргө кайтарылды",
    sampleTitle: "Сыноо басып чыгаруу (сыноо маалыматтары менен)",
    save: "Сактоо",
    saved: "Смена отчётунун жөндөөлөрү сакталды",
    sections: {
      clinic_header: "Клиника аталышы (аты, дареги, телефону)",
      operator_info: "Кезметчи (оператор) маалыматы",
      period_info: "Сменанын башталышы жана аякташы",
      kpi_block: "Негизги көрсөткүчтөр (түшүм, чыгым, пайда)",
      transactions_table: "Транзакциялар таблицасы",
      expenses_table: "Чыгымдар таблицасы",
      staff_list: "Иштеген кызматкерлер тизмеси",
      salary_payouts: "Берилген айлыктар",
      cash_breakdown: "Накталай/карта/онлайн бөлүштүрүү",
      signatures: "Кол коюу саптары (кезметчи + жетекчи)",
      footer: "Төмөнкү текст",
    },
    sectionsTitle: "Чыгарыла турган бөлүмдөр",
    style: "Шрифт стили",
    styleItalic: "Курсив",
    styleNormal: "Кадимки",
    thermalFont: "Термопринтер шрифт өлчөмү (px)",
    weight: "Шрифт калыңдыгы",
    weights: {
      light: "Ичке (300)",
      normal: "Кадимки (400)",
      medium: "Орточо (500)",
      bold: "Калың (700)",
    },
  },
};
