import type { TranslationTree } from "../locales";

// Uzbek (Latin) texts of the shift report settings on the receipt printer page (group "printers":
// "shiftReport" and the payslip note).

export const shiftReportSettingsUzLatn: TranslationTree = {
  payslipNote: "Oylik varaqasi chop etish sozlamalari tegishli bo'lim tayyor bo'lganda shu yerda chiqadi.",
  shiftReport: {
    cancel: "Bekor",
    cardText: "Smena yopilganda hisobotni A4/PDF, 80mm yoki 58mm formatda chiqarish. Qaysi bo'limlar ko'rinishini va dizaynni o'zingiz sozlaysiz.",
    cardTitle: "Smena hisoboti chop etish sozlamalari",
    dialogTitle: "Smena hisoboti sozlamalari",
    families: {
      monospace: "Monospace (chek standart)",
      "sans-serif": "Sans-serif (zamonaviy)",
      serif: "Serif (kitobiy)",
    },
    family: "Yozuv shakli",
    footer: "Pastki matn (footer)",
    maxRows: "Termal printer'da maks tranzaksiyalar",
    maxRowsHint: "Termal chekda nechta tranzaksiya ko'rsatish (qog'oz tejash uchun)",
    open: "Sozlash va sinash",
    paper: "Standart qog'oz o'lchami",
    paper58: "58mm termal",
    paper80: "80mm termal",
    paperA4: "A4 (PDF)",
    reportTitle: "Sarlavha matni",
    reset: "Standart",
    resetDone: "Standartga qaytarildi",
    sampleTitle: "Sinov chek (test ma'lumotlar bilan)",
    save: "Saqlash",
    saved: "Smena hisoboti sozlamalari saqlandi",
    sections: {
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
    },
    sectionsTitle: "Chiqariladigan bo'limlar",
    style: "Yozuv stili",
    styleItalic: "Kursiv",
    styleNormal: "Oddiy",
    thermalFont: "Termal printer font o'lchami (px)",
    weight: "Yozuv qalinligi",
    weights: {
      light: "Yengil (300)",
      normal: "Oddiy (400)",
      medium: "O'rta (500)",
      bold: "Qalin (700)",
    },
  },
};
