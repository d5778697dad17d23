import { escapeHtml } from "../../lib/print-receipt";
import { receiptMoney } from "../../lib/print-receipt/money-text";
import { flowMethodLabel } from "./cashier-methods";

/** The day report as the server gives it. */
export interface DayReport {
  date: string;
  register?: string | null;
  by_method: { method: string; revenue_uzs: number; refund_uzs: number; net_uzs: number }[];
  transfers_uzs: number;
  totals: { revenue_uzs: number; refund_uzs: number; expenses_uzs: number; payroll_uzs: number; pharmacy_paid_uzs: number; net_uzs: number };
  cash: { opening_uzs: number; expected_uzs: number; actual_uzs: number; difference_uzs: number; open_shifts_count: number };
  shifts: {
    operator_name: string | null;
    opened_at: string;
    closed_at: string | null;
    opening_cash_uzs: number;
    expected_cash_uzs: number;
    actual_cash_uzs: number | null;
    difference_uzs: number | null;
    closing_notes: string | null;
  }[];
}

const two = (n: number) => String(n).padStart(2, "0");
export const hourMinute = (iso: string) => {
  const moment = new Date(iso);
  return `${two(moment.getHours())}:${two(moment.getMinutes())}`;
};

/** A difference as the report shows it: "+" before a positive one. */
export const differenceText = (amount: number) => (amount > 0 ? `+${receiptMoney(amount)}` : receiptMoney(amount));

const money = (amount: number) => `${receiptMoney(amount)} so‘m`;

/** The printed day Z report; every inserted text is escaped. */
export function dayZReportHtml(report: DayReport, clinicName: string, printedAt: string): string {
  const methodRows =
    report.by_method.length === 0
      ? `<tr><td colspan="4">Yo‘q</td></tr>`
      : report.by_method
          .map(
            (row) =>
              `<tr><td>${escapeHtml(flowMethodLabel(row.method))}</td><td class="r">${money(row.revenue_uzs)}</td><td class="r">${
                row.refund_uzs === 0 ? "—" : `−${money(row.refund_uzs)}`
              }</td><td class="r">${money(row.net_uzs)}</td></tr>`,
          )
          .join("");
  const totals: [string, string][] = [
    ["Tushum (jami)", money(report.totals.revenue_uzs)],
    ["Vozvrat", `−${money(report.totals.refund_uzs)}`],
    ["Rasxot", `−${money(report.totals.expenses_uzs)}`],
    ["Maosh to'lovi", `−${money(report.totals.payroll_uzs)}`],
  ];
  if (report.totals.pharmacy_paid_uzs !== 0) totals.push(["Dorixona (to'langan)", money(report.totals.pharmacy_paid_uzs)]);
  if (report.transfers_uzs !== 0) totals.push(["Inkassatsiya (seyfga)", money(report.transfers_uzs)]);
  const totalRows = totals.map(([label, value]) => `<div class="row"><span>${escapeHtml(label)}</span><span>${value}</span></div>`).join("");
  const cash = report.cash;
  const shiftRows =
    report.shifts.length === 0
      ? `<tr><td colspan="5">Smena yo‘q</td></tr>`
      : report.shifts
          .map(
            (shift) =>
              `<tr><td>${escapeHtml(shift.operator_name || "—")}</td><td>${hourMinute(shift.opened_at)}–${shift.closed_at ? hourMinute(shift.closed_at) : "..."}</td><td class="r">${money(
                shift.expected_cash_uzs,
              )}</td><td class="r">${shift.actual_cash_uzs === null ? "—" : money(shift.actual_cash_uzs)}</td><td class="r">${
                shift.closed_at === null || shift.difference_uzs === null ? "ochiq" : differenceText(shift.difference_uzs)
              }</td></tr>`,
          )
          .join("");
  return `<h1>${escapeHtml(clinicName || "Klinika")} — Kunlik Z-hisobot</h1>
<p>${escapeHtml(report.date)} · chop etildi: ${escapeHtml(printedAt)}</p>
<h2>To‘lov usuli bo‘yicha</h2>
<table><thead><tr><th>Usul</th><th class="r">Tushum</th><th class="r">Vozvrat</th><th class="r">Sof</th></tr></thead><tbody>${methodRows}</tbody></table>
<h2>Yakun</h2>
<div class="totals">${totalRows}<div class="row grand"><span>SOF NATIJA</span><span>${money(report.totals.net_uzs)}</span></div></div>
<h2>Kassa reconciliation</h2>
<div class="totals"><div class="row"><span>Boshlang'ich (jami)</span><span>${money(cash.opening_uzs)}</span></div><div class="row"><span>Kutilgan naqd</span><span>${money(
    cash.expected_uzs,
  )}</span></div><div class="row"><span>Haqiqiy sanaldi</span><span>${money(cash.actual_uzs)}</span></div><div class="row grand"><span>Farq</span><span>${
    cash.difference_uzs === 0 ? "0" : differenceText(cash.difference_uzs)
  }</span></div></div>
<h2>Smenalar (${report.shifts.length})</h2>
<table><thead><tr><th>Operator</th><th>Vaqt</th><th class="r">Kutilgan</th><th class="r">Haqiqiy</th><th class="r">Farq</th></tr></thead><tbody>${shiftRows}</tbody></table>`;
}
