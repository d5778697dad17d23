import type { DebtPaymentResult, OpenDebtSale } from "@tulpor/api-client";
import { ticketCodeText } from "../queue/queue-board";
import type { ReceiptData } from "./receipt";

/** The methods a debt is paid in at the desk (a QR payment belongs to a checkout). */
export const DEBT_METHODS = [
  { code: "cash", labelKey: "reception.desk.method.cash", label: "Naqd" },
  { code: "card", labelKey: "reception.desk.method.card", label: "Plastik" },
  { code: "transfer", labelKey: "reception.desk.method.transfer", label: "O‘tkazma" },
] as const;

export type DebtMethod = (typeof DEBT_METHODS)[number]["code"];

export const openDebtsKey = (patientId: string) => ["reception", "open-debts", patientId] as const;

/** The receipt of a settled sale: its lines, the amount paid now, nothing left owed on it. */
export function settledReceipt(
  sale: OpenDebtSale,
  paid: DebtPaymentResult,
  method: DebtMethod,
  patientName: string,
  cashierName: string | null,
): ReceiptData {
  return {
    patientName,
    ticketNo: ticketCodeText(sale),
    receiptNo: null,
    totalUzs: paid.amount_uzs,
    paidUzs: paid.amount_uzs,
    debtUzs: 0,
    paymentMethod: method,
    payments: [],
    transactionId: paid.id,
    doctorName: sale.doctor_name,
    doctorSpecialty: null,
    cashierName,
    items: sale.lines.map((line) => ({ name: line.name, qty: line.quantity, amount: line.amount_uzs })),
  };
}
