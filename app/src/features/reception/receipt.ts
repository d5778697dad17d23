import type { CheckoutResult } from "@tulpor/api-client";
import { readNonNegativeWhole } from "@tulpor/utils";
import type { PaymentReceiptArgs, ReceiptItemRow, ThermalReceiptContent } from "../../lib/print-receipt";
import { cartTotal, lineAmount, pickName } from "./cart";
import type { ReceptionForm } from "./reception-form";

/** What the receipt dialog shows and prints about a completed visit. */
export interface ReceiptData {
  patientName: string;
  ticketNo: string | null;
  totalUzs: number;
  paidUzs: number;
  debtUzs: number;
  paymentMethod: string;
  transactionId: string | null;
  doctorName: string | null;
  doctorSpecialty: string | null;
  cashierName: string | null;
  items: ReceiptItemRow[];
}

const wholeOr = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

/** The receipt of a completed checkout: the server's figures, the form's where the answer lacks them. */
export function receiptFromCheckout(result: Partial<CheckoutResult>, form: ReceptionForm): ReceiptData {
  return {
    patientName: form.patient?.full_name ?? "",
    ticketNo: result.ticket_no ?? null,
    totalUzs: wholeOr(result.total_uzs, cartTotal(form.cart)),
    paidUzs: wholeOr(result.paid_uzs, readNonNegativeWhole(form.paid)),
    debtUzs: wholeOr(result.debt_uzs, readNonNegativeWhole(form.debt)),
    paymentMethod: form.paymentMethod,
    transactionId: result.transaction_id ?? null,
    doctorName: result.doctor_name ?? null,
    doctorSpecialty: result.doctor_specialty ?? null,
    cashierName: result.cashier_name ?? null,
    items: form.cart.map((item) => ({ name: pickName(item.service), qty: item.quantity, amount: lineAmount(item) })),
  };
}

const two = (n: number) => String(n).padStart(2, "0");

/** Local date and time as "DD/MM/YYYY, HH:MM", the "uz-UZ" form (built by hand: not every engine has the locale data). */
export function receiptDateText(moment: Date): string {
  return `${two(moment.getDate())}/${two(moment.getMonth() + 1)}/${moment.getFullYear()}, ${two(moment.getHours())}:${two(moment.getMinutes())}`;
}

/** The thermal printout of a payment receipt. */
export function receiptContent(receipt: ReceiptData, clinicName: string, date: string): ThermalReceiptContent {
  const lines: NonNullable<ThermalReceiptContent["lines"]> = [
    { text: `Sana: ${date}` },
    { text: `Bemor: ${receipt.patientName || "—"}` },
  ];
  if (receipt.ticketNo) lines.push({ text: `Navbat: ${receipt.ticketNo}`, bold: true });
  const content: ThermalReceiptContent = {
    header: clinicName,
    title: "TO'LOV CHEKI",
    lines,
    items: receipt.items,
    total_uzs: receipt.totalUzs,
    paid_uzs: receipt.paidUzs,
    footer: "Rahmat! Sog'ligingizga shifo tilaymiz!",
    cut: true,
  };
  if (receipt.debtUzs > 0) content.debt_uzs = receipt.debtUzs;
  return content;
}

/** The arguments of the browser path's receipt document. */
export function receiptHtmlArgs(receipt: ReceiptData, clinicName: string, date: string): PaymentReceiptArgs {
  return {
    clinicName,
    ticketNo: receipt.ticketNo,
    date,
    patientName: receipt.patientName,
    items: receipt.items,
    totalUzs: receipt.totalUzs,
    paidUzs: receipt.paidUzs,
    debtUzs: receipt.debtUzs,
    paymentMethod: receipt.paymentMethod,
    transactionId: receipt.transactionId,
    doctorName: receipt.doctorName,
    doctorSpecialty: receipt.doctorSpecialty,
    cashierName: receipt.cashierName,
  };
}
