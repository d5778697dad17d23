import type { TranslationTree } from "../locales";

// Russian texts of the shift report settings on the receipt printer page (group "printers":
// "shiftReport" and the payslip note).

export const shiftReportSettingsRu: TranslationTree = {
  payslipNote: "Настройки печати расчётного листка появятся здесь, когда этот раздел будет готов.",
  shiftReport: {
    cancel: "Отмена",
    cardText: "Отчёт при закрытии смены — на листе А4 (файл) или на ленте 80 мм или 58 мм. Вы сами выбираете разделы и оформление.",
    cardTitle: "Настройки печати отчёта смены",
    dialogTitle: "Настройки отчёта смены",
    families: {
      monospace: "Моноширинный (стандарт чека)",
      "sans-serif": "Без засечек (современный)",
      serif: "С засечками (книжный)",
    },
    family: "Шрифт",
    footer: "Нижний текст",
    maxRows: "Макс. транзакций на термопринтере",
    maxRowsHint: "Сколько транзакций показывать на термочеке (экономия бумаги)",
    open: "Настроить и проверить",
    paper: "Формат бумаги по умолчанию",
    paper58: "Термолента 58 мм",
    paper80: "Термолента 80 мм",
    paperA4: "Лист А4 (файл)",
    reportTitle: "Текст заголовка",
    reset: "По умолчанию",
    resetDone: "Восстановлены настройки по умолчанию",
    sampleTitle: "Пробная печать (с тестовыми данными)",
    save: "Сохранить",
    saved: "Настройки отчёта смены сохранены",
    sections: {
      clinic_header: "Шапка клиники (название, адрес, телефон)",
      operator_info: "Дежурный (оператор)",
      period_info: "Дата начала и конца смены",
      kpi_block: "Основные показатели (выручка, расход, прибыль)",
      transactions_table: "Таблица транзакций",
      expenses_table: "Таблица расходов",
      staff_list: "Список работавших сотрудников",
      salary_payouts: "Выданные зарплаты",
      cash_breakdown: "Разбивка наличные/карта/онлайн",
      signatures: "Строки подписей (дежурный + руководитель)",
      footer: "Нижний текст",
    },
    sectionsTitle: "Выводимые разделы",
    style: "Начертание",
    styleItalic: "Курсив",
    styleNormal: "Обычное",
    thermalFont: "Размер шрифта термопринтера (px)",
    weight: "Насыщенность шрифта",
    weights: {
      light: "Светлый (300)",
      normal: "Обычный (400)",
      medium: "Средний (500)",
      bold: "Жирный (700)",
    },
  },
};
