import { jsPDF } from "jspdf";
import { autoTable, type CellHookData, type RowInput } from "jspdf-autotable";
import { receiptMoney } from "../print-receipt/money-text";
import { reportMoment, reportTime, signedMoney, som } from "./format";
import type { ShiftReportSettings } from "./settings";
import type { ShiftReportData } from "./types";

/** The TrueType files embedded in the PDF; their glyphs cover Uzbek (oʻ, gʻ), Cyrillic and "−". */
export interface PdfFonts {
  regular: Uint8Array;
  bold: Uint8Array;
}

const FONT = "NotoSans";
const PAGE_WIDTH = 210;
const MARGIN = 14;
const INK: [number, number, number] = [17, 24, 39];
const MUTED: [number, number, number] = [107, 114, 128];
const RED: [number, number, number] = [185, 28, 28];
const BAND: [number, number, number] = [30, 64, 175];

function base64Of(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return btoa(binary);
}

/** The PDF's file name: "smena-hisoboti-<day the shift opened>.pdf". */
export function shiftReportFileName(data: Pick<ShiftReportData, "opened_at">): string {
  return `smena-hisoboti-${data.opened_at.slice(0, 10)}.pdf`;
}

interface Cursor {
  y: number;
}

function needSpace(doc: jsPDF, cursor: Cursor, height: number) {
  if (cursor.y + height > 297 - MARGIN) {
    doc.addPage();
    cursor.y = MARGIN;
  }
}

function heading(doc: jsPDF, cursor: Cursor, text: string) {
  needSpace(doc, cursor, 12);
  doc.setFont(FONT, "bold").setFontSize(11).setTextColor(...INK);
  doc.text(text, MARGIN, cursor.y + 5);
  cursor.y += 7;
}

/** Draws a struck-through line over the text of the cancelled rows' cells. */
function strikeCancelled(doc: jsPDF, cancelled: ReadonlySet<number>) {
  return (hook: CellHookData) => {
    if (hook.section !== "body" || !cancelled.has(hook.row.index)) return;
    const y = hook.cell.y + hook.cell.height / 2;
    doc.setDrawColor(...MUTED).setLineWidth(0.2);
    doc.line(hook.cell.x + 1, y, hook.cell.x + hook.cell.width - 1, y);
  };
}

function table(
  doc: jsPDF,
  cursor: Cursor,
  head: string[],
  body: RowInput[],
  options: { rightAligned?: number[]; cancelled?: ReadonlySet<number>; redRows?: ReadonlySet<number>; amountColumn?: number } = {},
) {
  const right = new Set(options.rightAligned ?? []);
  autoTable(doc, {
    startY: cursor.y,
    margin: { left: MARGIN, right: MARGIN },
    head: [head],
    body,
    theme: "grid",
    styles: { font: FONT, fontSize: 8.5, textColor: INK, cellPadding: 1.5, lineColor: [209, 213, 219] },
    headStyles: { font: FONT, fontStyle: "bold", fillColor: [243, 244, 246], textColor: INK },
    didParseCell: (hook) => {
      if (right.has(hook.column.index)) hook.cell.styles.halign = "right";
      if (hook.section !== "body") return;
      if (options.cancelled?.has(hook.row.index)) hook.cell.styles.textColor = MUTED;
      else if (options.redRows?.has(hook.row.index) && hook.column.index === options.amountColumn) hook.cell.styles.textColor = RED;
    },
    didDrawCell: options.cancelled ? strikeCancelled(doc, options.cancelled) : undefined,
  });
  const last = (doc as unknown as { lastAutoTable?: { finalY?: number } }).lastAutoTable;
  cursor.y = (last?.finalY ?? cursor.y) + 6;
}

/**
 * The A4 shift report as a PDF whose texts stay text (searchable, copyable), in the embedded
 * font; each part only when its section is on.
 */
export function shiftReportPdf(data: ShiftReportData, settings: ShiftReportSettings, fonts: PdfFonts, now = new Date()): jsPDF {
  const doc = new jsPDF({ unit: "mm", format: "a4", orientation: "portrait", compress: true });
  doc.addFileToVFS("NotoSans-Regular.ttf", base64Of(fonts.regular));
  doc.addFont("NotoSans-Regular.ttf", FONT, "normal");
  doc.addFileToVFS("NotoSans-Bold.ttf", base64Of(fonts.bold));
  doc.addFont("NotoSans-Bold.ttf", FONT, "bold");
  const bodyStyle = settings.font_weight === "bold" || settings.font_weight === "medium" ? "bold" : "normal";
  doc.setProperties({ title: `${settings.title} — ${data.operator_name || "Operator"}`, creator: "Tulpor" });

  const on = settings.sections;
  const cursor: Cursor = { y: MARGIN };
  const width = PAGE_WIDTH - 2 * MARGIN;

  if (on.clinic_header) {
    doc.setFillColor(...BAND).rect(MARGIN, cursor.y, width, 16, "F");
    doc.setFont(FONT, "bold").setFontSize(14).setTextColor(255, 255, 255);
    doc.text(data.clinic_name || "Klinika", MARGIN + 4, cursor.y + 7);
    const contact = [data.clinic_address, data.clinic_phone].filter((part): part is string => Boolean(part)).join(" • ");
    if (contact) doc.setFont(FONT, "normal").setFontSize(9).text(contact, MARGIN + 4, cursor.y + 12.5);
    cursor.y += 22;
  }

  doc.setFont(FONT, "bold").setFontSize(16).setTextColor(...INK);
  doc.text(settings.title, MARGIN, cursor.y + 4);
  cursor.y += 10;

  const meta: [string, string][] = [];
  if (on.operator_info) meta.push(["Navbatchi", data.operator_name || "—"]);
  if (on.period_info) meta.push(["Smena vaqti", `${reportMoment(data.opened_at)} — ${data.closed_at ? reportMoment(data.closed_at) : "ochiq"}`]);
  for (const [label, value] of meta) {
    doc.setFont(FONT, "normal").setFontSize(10).setTextColor(...MUTED).text(label, MARGIN, cursor.y + 4);
    doc.setFont(FONT, bodyStyle).setTextColor(...INK).text(value, MARGIN + 32, cursor.y + 4);
    cursor.y += 6;
  }
  if (meta.length > 0) cursor.y += 3;

  if (on.kpi_block) {
    const figures: [string, number][] = [
      ["Umumiy tushum", data.totals.revenue],
      ["Umumiy rasxot", data.totals.total_expense],
      ["Sof foyda", data.totals.net_profit],
    ];
    const box = (width - 8) / 3;
    figures.forEach(([label, amount], index) => {
      const x = MARGIN + index * (box + 4);
      doc.setDrawColor(209, 213, 219).setLineWidth(0.3).rect(x, cursor.y, box, 17);
      doc.setFont(FONT, "normal").setFontSize(9).setTextColor(...MUTED).text(label, x + 3, cursor.y + 6);
      doc.setFont(FONT, "bold").setFontSize(12).setTextColor(...(amount < 0 ? RED : INK));
      doc.text(som(amount).replace(/^-/, "−"), x + 3, cursor.y + 13);
    });
    cursor.y += 23;
  }

  const breakdown = Object.entries(data.cash_breakdown ?? {});
  if (on.cash_breakdown && breakdown.length > 0) {
    heading(doc, cursor, "To'lov usullari bo'yicha tafsilot");
    table(
      doc,
      cursor,
      ["Usul", "Kirim", "Chiqim", "NET"],
      breakdown.map(([method, f]) => [method, `+${receiptMoney(f.in)}`, `−${receiptMoney(f.out)}`, signedMoney(f.net)]),
      { rightAligned: [1, 2, 3] },
    );
  }

  if (on.transactions_table && data.transactions.length > 0) {
    heading(doc, cursor, `To'lovlar va amallar (${data.transactions.length})`);
    const cancelled = new Set<number>();
    const negative = new Set<number>();
    const body = data.transactions.map((row, index) => {
      if (row.is_void) cancelled.add(index);
      if (row.amount_uzs < 0) negative.add(index);
      return [
        reportTime(row.occurred_at),
        row.patient_name || "—",
        row.service_name || "—",
        row.doctor_name || "—",
        row.cashier_name || "—",
        row.payment_method || "—",
        signedMoney(row.amount_uzs),
      ];
    });
    table(doc, cursor, ["Vaqt", "Bemor", "Xizmat", "Shifokor", "Kassir", "Usul", "Summa"], body, {
      rightAligned: [6],
      cancelled,
      redRows: negative,
      amountColumn: 6,
    });
  }

  if (on.expenses_table && data.expenses.length > 0) {
    heading(doc, cursor, `Rasxotlar (${data.expenses.length})`);
    table(
      doc,
      cursor,
      ["Toifa", "Izoh", "Xodim", "Summa"],
      data.expenses.map((row) => [row.category || "—", row.description || "—", row.recorder_name || "—", `−${receiptMoney(row.amount_uzs)}`]),
      { rightAligned: [3] },
    );
  }

  if (on.staff_list && data.staff.length > 0) {
    heading(doc, cursor, `Ishlagan xodimlar (${data.staff.length})`);
    doc.setFont(FONT, bodyStyle).setFontSize(9.5).setTextColor(...INK);
    for (const person of data.staff) {
      needSpace(doc, cursor, 6);
      doc.text(`${person.name} — ${person.role} · ${person.appointments} qabul · ${person.queue} navbat`, MARGIN, cursor.y + 4);
      cursor.y += 5.5;
    }
    cursor.y += 3;
  }

  if (on.salary_payouts && data.salary_payouts.length > 0) {
    heading(doc, cursor, "Berilgan maoshlar");
    doc.setFont(FONT, bodyStyle).setFontSize(9.5).setTextColor(...INK);
    for (const payout of data.salary_payouts) {
      needSpace(doc, cursor, 6);
      doc.text(`${payout.doctor_name || "—"}: −${receiptMoney(payout.net_uzs)}`, MARGIN, cursor.y + 4);
      cursor.y += 5.5;
    }
    cursor.y += 3;
  }

  if (on.signatures) {
    needSpace(doc, cursor, 26);
    cursor.y += 10;
    const half = (width - 10) / 2;
    for (const [index, label] of ["Navbatchi", "Boshliq"].entries()) {
      const x = MARGIN + index * (half + 10);
      doc.setDrawColor(...INK).setLineWidth(0.3).line(x, cursor.y, x + half, cursor.y);
      doc.setFont(FONT, "bold").setFontSize(9.5).setTextColor(...INK).text(label, x, cursor.y + 5);
      doc.setFont(FONT, "normal").setFontSize(8).setTextColor(...MUTED).text("(imzo va sana)", x, cursor.y + 9);
    }
    cursor.y += 14;
  }

  if (on.footer) {
    needSpace(doc, cursor, 8);
    doc.setFont(FONT, "normal").setFontSize(8).setTextColor(...MUTED);
    doc.text(`${settings.footer_note} • ${reportMoment(now.toISOString())}`, MARGIN, cursor.y + 4);
  }
  return doc;
}
