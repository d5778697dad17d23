import { paymentReceiptHtml, printReceiptHybrid, type PrintResult } from "../../lib/print-receipt";
import { receiptContent, receiptDateText, receiptHtmlArgs, type ReceiptData } from "../reception/receipt";

/** The fields of a listed payment a reprint uses. */
export interface ReprintRow {
  id: string;
  created_at: string;
  amount_uzs: number;
  payment_method: string | null;
  ticket_no?: string | number | null;
  paid_amount_uzs?: number | null;
  debt_uzs?: number | null;
  patient: { full_name: string | null } | null;
  items: { service_name_snapshot: string; quantity: number; final_amount_uzs?: number | null }[];
}

/** The reception desk's receipt of a listed payment, without doctor and cashier names. */
export function reprintReceipt(row: ReprintRow): ReceiptData {
  const debt = row.debt_uzs ?? 0;
  return {
    patientName: row.patient?.full_name || "Mijoz",
    ticketNo: row.ticket_no === null || row.ticket_no === undefined || row.ticket_no === "" ? null : String(row.ticket_no),
    receiptNo: null,
    totalUzs: row.amount_uzs,
    paidUzs: row.paid_amount_uzs ?? row.amount_uzs,
    debtUzs: debt > 0 ? debt : 0,
    paymentMethod: row.payment_method ?? "",
    payments: [],
    transactionId: row.id,
    doctorName: null,
    doctorSpecialty: null,
    cashierName: null,
    items: row.items.map((item) => ({ name: item.service_name_snapshot, qty: item.quantity, amount: item.final_amount_uzs ?? 0 })),
  };
}

/** Prints a listed payment's receipt again, dated when it was taken. */
export function reprintPayment(row: ReprintRow, clinicName: string): Promise<PrintResult> {
  const receipt = reprintReceipt(row);
  const date = receiptDateText(new Date(row.created_at));
  return printReceiptHybrid(receiptContent(receipt, clinicName, date), paymentReceiptHtml(receiptHtmlArgs(receipt, clinicName, date)), "receipt");
}
