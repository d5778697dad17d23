import type { ThermalContent } from "@tulpor/api-client";
import { escapeHtml } from "../print-receipt/html-escape";
import { receiptMoney } from "../print-receipt/money-text";
import { codePoints, cut, reportMoment, signedMoney } from "./format";
import type { ShiftReportSettings } from "./settings";
import type { ShiftReportData } from "./types";

export type ThermalWidth = "58mm" | "80mm";

/** One row of the receipt-width report: a text, a text with an amount at the right, or a rule. */
export type ThermalRow =
  | { type: "text"; text: string; bold?: boolean; center?: boolean; size?: "headline" | "title" | "small" | "footer"; strike?: boolean }
  | { type: "pair"; left: string; right: string; bold?: boolean; strike?: boolean }
  | { type: "rule"; dashed: boolean };

/** Characters on a line of the printer's font (the ESC/POS renderer's widths). */
export const THERMAL_CHARS: Record<ThermalWidth, number> = { "58mm": 32, "80mm": 48 };
/** Names are cut to this many characters. */
const NAME_CHARS: Record<ThermalWidth, number> = { "58mm": 14, "80mm": 22 };

/**
 * The receipt-width report as rows, each part only when its section is on; the thermal document
 * and the browser's page are both drawn from these rows.
 */
export function thermalShiftReportRows(data: ShiftReportData, settings: ShiftReportSettings, width: ThermalWidth): ThermalRow[] {
  const on = settings.sections;
  const nameMax = NAME_CHARS[width];
  const rows: ThermalRow[] = [];
  if (on.clinic_header) {
    rows.push({ type: "text", text: data.clinic_name || "Klinika", bold: true, center: true, size: "title" });
    if (data.clinic_address) rows.push({ type: "text", text: data.clinic_address, center: true, size: "small" });
    if (data.clinic_phone) rows.push({ type: "text", text: data.clinic_phone, center: true, size: "small" });
    rows.push({ type: "rule", dashed: false });
  }
  rows.push({ type: "text", text: settings.title, bold: true, center: true, size: "headline" });
  rows.push({ type: "rule", dashed: true });
  if (on.operator_info) rows.push({ type: "text", text: `Navbatchi: ${data.operator_name || "—"}`, bold: true });
  if (on.period_info) {
    rows.push({ type: "text", text: `${reportMoment(data.opened_at)} —`, size: "small" });
    rows.push({ type: "text", text: data.closed_at ? reportMoment(data.closed_at) : "ochiq", size: "small" });
  }
  if (on.kpi_block) {
    rows.push({ type: "rule", dashed: false });
    rows.push({ type: "pair", left: "Tushum:", right: `+${receiptMoney(data.totals.revenue)}` });
    rows.push({ type: "pair", left: "Rasxot:", right: `−${receiptMoney(data.totals.total_expense)}` });
    rows.push({ type: "rule", dashed: false });
    rows.push({ type: "pair", left: "Foyda:", right: signedMoney(data.totals.net_profit), bold: true });
  }
  const breakdown = Object.entries(data.cash_breakdown ?? {});
  if (on.cash_breakdown && breakdown.length > 0) {
    rows.push({ type: "rule", dashed: true }, { type: "text", text: "To'lov usullari", bold: true });
    for (const [method, figures] of breakdown) rows.push({ type: "pair", left: method, right: signedMoney(figures.net) });
  }
  if (on.transactions_table && data.transactions.length > 0) {
    const shown = data.transactions.slice(0, settings.max_transactions_thermal);
    rows.push({ type: "rule", dashed: true }, { type: "text", text: `To'lovlar (${data.transactions.length})`, bold: true });
    for (const row of shown) {
      rows.push({ type: "pair", left: cut(row.patient_name || "—", nameMax), right: signedMoney(row.amount_uzs), strike: row.is_void });
    }
    const rest = data.transactions.length - shown.length;
    if (rest > 0) rows.push({ type: "text", text: `+ ${rest} ta yana`, size: "small" });
  }
  if (on.expenses_table && data.expenses.length > 0) {
    rows.push({ type: "rule", dashed: true }, { type: "text", text: `Rasxotlar (${data.expenses.length})`, bold: true });
    for (const row of data.expenses) rows.push({ type: "pair", left: cut(row.category || "—", nameMax), right: `−${receiptMoney(row.amount_uzs)}` });
  }
  if (on.staff_list && data.staff.length > 0) {
    rows.push({ type: "rule", dashed: true }, { type: "text", text: `Xodimlar (${data.staff.length})`, bold: true });
    for (const person of data.staff) rows.push({ type: "text", text: `${cut(person.name, nameMax)} (${person.appointments})`, size: "small" });
  }
  if (on.salary_payouts && data.salary_payouts.length > 0) {
    rows.push({ type: "rule", dashed: true }, { type: "text", text: "Maoshlar", bold: true });
    for (const payout of data.salary_payouts) rows.push({ type: "pair", left: cut(payout.doctor_name || "—", nameMax), right: `−${receiptMoney(payout.net_uzs)}` });
  }
  if (on.signatures) {
    rows.push({ type: "rule", dashed: true });
    rows.push({ type: "pair", left: "Navbatchi", right: "____________" }, { type: "pair", left: "Boshliq", right: "____________" });
  }
  rows.push({ type: "rule", dashed: true });
  if (on.footer) {
    rows.push({ type: "text", text: settings.footer_note, center: true, size: "footer" });
    rows.push({ type: "text", text: reportMoment(new Date().toISOString()), center: true, size: "footer" });
  }
  return rows;
}

/** Two texts on one line of `chars` characters, the second at the right edge. */
export function twoColumns(left: string, right: string, chars: number): string {
  const gap = chars - codePoints(left).length - codePoints(right).length;
  return gap >= 1 ? `${left}${" ".repeat(gap)}${right}` : `${left} ${right}`;
}

/** The report as the printers' document, printed by the desktop program or the clinic server. */
export function thermalShiftReportContent(data: ShiftReportData, settings: ShiftReportSettings, width: ThermalWidth): ThermalContent {
  const chars = THERMAL_CHARS[width];
  // Plain spaces: the printer's layout measures and wraps the line itself.
  const plain = (text: string) => text.replaceAll("\u00a0", " ");
  const lines = thermalShiftReportRows(data, settings, width).map((row): NonNullable<ThermalContent["lines"]>[number] => {
    if (row.type === "rule") return { text: (row.dashed ? "-" : "=").repeat(chars) };
    if (row.type === "pair") {
      // A thermal printer cannot strike through: a cancelled row is marked instead.
      const left = row.strike ? `x ${row.left}` : row.left;
      return { text: twoColumns(plain(left), plain(row.right), chars), ...(row.bold ? { bold: true } : {}) };
    }
    return {
      text: plain(row.strike ? `x ${row.text}` : row.text),
      ...(row.center ? { align: "center" as const } : {}),
      ...(row.bold ? { bold: true } : {}),
      ...(row.size === "headline" ? { double: true } : {}),
    };
  });
  return { lines, cut: true };
}

/** Pixel sizes of the receipt-width page. */
export function thermalFontSizes(settings: ShiftReportSettings, width: ThermalWidth) {
  const base = width === "58mm" ? Math.max(9, settings.thermal_font_size - 1) : settings.thermal_font_size;
  const small = Math.max(8, base - 1);
  return { base, headline: base + 4, title: base + 1, small, footer: Math.max(8, small - 1) };
}

/**
 * The receipt-width report as the body of the browser's receipt page (its own style sheet
 * inside); every inserted text is escaped.
 */
export function thermalShiftReportHtml(data: ShiftReportData, settings: ShiftReportSettings, width: ThermalWidth): string {
  const sizes = thermalFontSizes(settings, width);
  const rows = thermalShiftReportRows(data, settings, width)
    .map((row) => {
      if (row.type === "rule") return `<div class="sr-rule ${row.dashed ? "sr-dashed" : "sr-solid"}"></div>`;
      const classes = [row.bold ? "sr-b" : "", row.strike ? "sr-s" : ""].filter(Boolean).join(" ");
      if (row.type === "pair") {
        return `<div class="sr-pair ${classes}"><span>${escapeHtml(row.left)}</span><span>${escapeHtml(row.right)}</span></div>`;
      }
      const size = row.size ? ` sr-${row.size}` : "";
      return `<div class="${classes}${row.center ? " sr-c" : ""}${size}">${escapeHtml(row.text)}</div>`;
    })
    .join("");
  return `<style>
.sr { font-size: ${sizes.base}px; }
.sr-headline { font-size: ${sizes.headline}px; } .sr-title { font-size: ${sizes.title}px; }
.sr-small { font-size: ${sizes.small}px; } .sr-footer { font-size: ${sizes.footer}px; }
.sr-b { font-weight: 700; } .sr-c { text-align: center; } .sr-s { text-decoration: line-through; opacity: .6; }
.sr-pair { display: flex; justify-content: space-between; gap: 4px; }
.sr-rule { margin: 3px 0; } .sr-solid { border-top: 1px solid #000; } .sr-dashed { border-top: 1px dashed #000; }
</style><div class="sr">${rows}</div>`;
}
