import type { CheckoutResult } from "@tulpor/api-client";
import type { PaymentReceiptArgs, ReceiptItemRow, ReceiptPaymentRow, ThermalReceiptContent } from "../../lib/print-receipt";
import { paymentMethodLabel } from "../../lib/payment-method-labels";
import { receiptSum } from "../../lib/print-receipt/money-text";
import { ticketCodeText } from "../queue/queue-board";
import { cartTotal, lineAmount, pickName } from "./cart";
import { amountOf, type ReceptionForm } from "./reception-form";

/** What the receipt dialog shows and prints about a completed visit. */
export interface ReceiptData {
  patientName: string;
  /** The ticket as boards and the kiosk show it ("N-001"). */
  ticketNo: string | null;
  /** The clinic's short receipt number. */
  receiptNo: string | null;
  totalUzs: number;
  paidUzs: number;
  debtUzs: number;
  paymentMethod: string;
  /** The paid part by method when the payment was split over more than one. */
  payments: ReceiptPaymentRow[];
  transactionId: string | null;
  doctorName: string | null;
  doctorSpecialty: string | null;
  cashierName: string | null;
  items: ReceiptItemRow[];
}

const wholeOr = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

const splitLegs = (form: ReceptionForm): ReceiptPaymentRow[] => {
  const legs = form.split ? form.legs.filter((leg) => leg.amount_uzs > 0) : [];
  return legs.length > 1 ? legs.map((leg) => ({ method: leg.method, amount: leg.amount_uzs })) : [];
};

/**
 * The receipt of a completed checkout: the server's figures, the form's where the answer lacks
 * them. `signedInName` names the cashier when the server does not.
 */
export function receiptFromCheckout(result: Partial<CheckoutResult>, form: ReceptionForm, signedInName: string | null = null): ReceiptData {
  const receiptNo = result.receipt_no;
  return {
    patientName: form.patient?.full_name ?? "",
    ticketNo: ticketCodeText(result),
    receiptNo: receiptNo === undefined || receiptNo === null ? null : String(receiptNo),
    totalUzs: wholeOr(result.total_uzs, cartTotal(form.cart)),
    paidUzs: wholeOr(result.paid_uzs, amountOf(form.paid)),
    debtUzs: wholeOr(result.debt_uzs, amountOf(form.debt)),
    paymentMethod: form.paymentMethod,
    payments: splitLegs(form),
    transactionId: result.transaction_id ?? null,
    doctorName: result.doctor_name ?? null,
    doctorSpecialty: result.doctor_specialty ?? null,
    cashierName: result.cashier_name || signedInName,
    items: form.cart.map((item) => ({ name: pickName(item.service), qty: item.quantity, amount: lineAmount(item) })),
  };
}

const two = (n: number) => String(n).padStart(2, "0");

/** Local date and time as "DD/MM/YYYY, HH:MM", the "uz-UZ" form (built by hand: not every engine has the locale data). */
export function receiptDateText(moment: Date): string {
  return `${two(moment.getDate())}/${two(moment.getMonth() + 1)}/${moment.getFullYear()}, ${two(moment.getHours())}:${two(moment.getMinutes())}`;
}

/** The method by its Uzbek name; a split names each leg with its amount. */
function paymentLines(receipt: ReceiptData): NonNullable<ThermalReceiptContent["lines"]> {
  if (receipt.payments.length < 2) return [{ text: `To'lov usuli: ${paymentMethodLabel(receipt.paymentMethod)}` }];
  return [
    { text: `To'lov usuli: ${paymentMethodLabel("mixed")}` },
    // Plain spaces: the thermal line is measured and wrapped by the printer's layout.
    ...receipt.payments.map((leg) => ({ text: `  ${paymentMethodLabel(leg.method)}: ${receiptSum(leg.amount).replaceAll("\u00a0", " ")}` })),
  ];
}

/** The thermal printout of a payment receipt. */
export function receiptContent(receipt: ReceiptData, clinicName: string, date: string): ThermalReceiptContent {
  const lines: NonNullable<ThermalReceiptContent["lines"]> = [
    { text: `Sana: ${date}` },
  ];
  if (receipt.receiptNo) lines.push({ text: `Chek №: ${receipt.receiptNo}` });
  lines.push({ text: `Bemor: ${receipt.patientName || "—"}` });
  if (receipt.ticketNo) lines.push({ text: `Navbat: ${receipt.ticketNo}`, bold: true });
  if (receipt.cashierName) lines.push({ text: `Kassir: ${receipt.cashierName}` });
  lines.push(...paymentLines(receipt));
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
    payments: receipt.payments,
    receiptNo: receipt.receiptNo,
    transactionId: receipt.transactionId,
    doctorName: receipt.doctorName,
    doctorSpecialty: receipt.doctorSpecialty,
    cashierName: receipt.cashierName,
  };
}
