import type { TranslationTree } from "../locales";

// Tajik texts of the shift report settings on the receipt printer page (group "printers":
// "shiftReport" and the payslip note).

export const shiftReportSettingsTg: TranslationTree = {
  payslipNote: "Танзимоти чопи варақаи моҳона вақте ки бахши дахлдор омода шавад, дар ҳамин ҷо пайдо мешавад.",
  shiftReport: {
    cancel: "Бекор кардан",
    cardText: "Ҳангоми пӯшидани смена ҳисоботро дар варақи А4 (файл) ё дар лентаи 80 мм ё 58 мм чоп кунед. Кадом бахшҳо нишон дода шаванд ва ороишро худатон танзим мекунед.",
    cardTitle: "Танзимоти чопи ҳисоботи смена",
    dialogTitle: "Танзимоти ҳисоботи смена",
    families: {
      monospace: "Ҳамбар (стандарти чек)",
      "sans-serif": "Бе засечка (муосир)",
      serif: "Бо засечка (китобӣ)",
    },
    family: "Навъи ҳуруф",
    footer: "Матни поёнӣ",
    maxRows: "Ҳадди аксари транзаксияҳо дар термопринтер",
    maxRowsHint: "Дар термочек чанд транзаксия нишон дода шавад (барои сарфаи коғаз)",
    open: "Танзим ва санҷиш",
    paper: "Андозаи пешфарзи коғаз",
    paper58: "Термо 58 мм",
    paper80: "Термо 80 мм",
    paperA4: "Варақи А4 (файл)",
    reportTitle: "Матни сарлавҳа",
    reset: "Пешфарз",
    resetDone: "Ба танзимоти пешфарз баргардонида шуд",
    sampleTitle: "Чопи санҷишӣ (бо маълумоти санҷишӣ)",
    save: "Нигоҳ доштан",
    saved: "Танзимоти ҳисоботи смена нигоҳ дошта шуд",
    sections: {
      clinic_header: "Сарлавҳаи клиника (ном, суроға, телефон)",
      operator_info: "Маълумоти навбатдор (оператор)",
      period_info: "Санаи оғоз ва анҷоми смена",
      kpi_block: "Нишондиҳандаҳои асосӣ (даромад, харҷ, фоида)",
      transactions_table: "Ҷадвали транзаксияҳо",
      expenses_table: "Ҷадвали харҷҳо",
      staff_list: "Рӯйхати кормандони кормекарда",
      salary_payouts: "Маошҳои додашуда",
      cash_breakdown: "Тафсилоти нақд/корт/онлайн",
      signatures: "Сатрҳои имзо (навбатдор + роҳбар)",
      footer: "Матни поёнӣ",
    },
    sectionsTitle: "Бахшҳои чопшаванда",
    style: "Услуби ҳуруф",
    styleItalic: "Курсив",
    styleNormal: "Муқаррарӣ",
    thermalFont: "Андозаи ҳуруфи термопринтер (px)",
    weight: "Ғафсии ҳуруф",
    weights: {
      light: "Борик (300)",
      normal: "Муқаррарӣ (400)",
      medium: "Миёна (500)",
      bold: "Ғафс (700)",
    },
  },
};
