import type { TranslationTree } from "../locales";

// Kazakh texts of the shift report settings on the receipt printer page (group "printers":
// "shiftReport" and the payslip note).

export const shiftReportSettingsKk: TranslationTree = {
  payslipNote: "Айлық парақты басып шығару баптаулары тиісті бөлім дайын болғанда осында шығады.",
  shiftReport: {
    cancel: "Бас тарту",
    cardText: "Ауысым жабылғанда есепті А4 парақта (файл) немесе 80 мм не 58 мм таспада шығару. Қай бөлімдер көрінетінін және безендіруді өзіңіз баптайсыз.",
    cardTitle: "Ауысым есебін басып шығару баптаулары",
    dialogTitle: "Ауысым есебінің баптаулары",
    families: {
      monospace: "Бірдей енді (чек стандарты)",
      "sans-serif": "Серифсіз (заманауи)",
      serif: "Серифті (кітаптық)",
    },
    family: "Қаріп түрі",
    footer: "Төменгі мәтін",
    maxRows: "Термопринтердегі ең көп транзакция",
    maxRowsHint: "Термочекте қанша транзакция көрсету (қағаз үнемдеу үшін)",
    open: "Баптау және сынау",
    paper: "Әдепкі қағаз өлшемі",
    paper58: "58 мм термо",
    paper80: "80 мм термо",
    paperA4: "А4 парақ (файл)",
    reportTitle: "Тақырып мәтіні",
    reset: "Әдепкі",
    resetDone: "Әдепкі баптауларға қайтарылды",
    sampleTitle: "Сынақ басып шығару (сынақ деректерімен)",
    save: "Сақтау",
    saved: "Ауысым есебінің баптаулары сақталды",
    sections: {
      clinic_header: "Клиника тақырыбы (атауы, мекенжайы, телефоны)",
      operator_info: "Кезекші (оператор) мәліметі",
      period_info: "Ауысымның басталу және аяқталу күні",
      kpi_block: "Негізгі көрсеткіштер (түсім, шығыс, пайда)",
      transactions_table: "Транзакциялар кестесі",
      expenses_table: "Шығыстар кестесі",
      staff_list: "Жұмыс істеген қызметкерлер тізімі",
      salary_payouts: "Берілген жалақылар",
      cash_breakdown: "Қолма-қол/карта/онлайн бөлінісі",
      signatures: "Қол қою жолдары (кезекші + басшы)",
      footer: "Төменгі мәтін",
    },
    sectionsTitle: "Шығарылатын бөлімдер",
    style: "Қаріп стилі",
    styleItalic: "Көлбеу",
    styleNormal: "Қалыпты",
    thermalFont: "Термопринтер қаріп өлшемі (px)",
    weight: "Қаріп қалыңдығы",
    weights: {
      light: "Жіңішке (300)",
      normal: "Қалыпты (400)",
      medium: "Орташа (500)",
      bold: "Қалың (700)",
    },
  },
};
