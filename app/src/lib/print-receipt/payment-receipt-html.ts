import { escapeHtml } from "./html-escape";
import { RULE, block, given, nameOrDash, row } from "./html-parts";
import { receiptMoney, receiptSum } from "./money-text";
import { paymentMethodLabel } from "../payment-method-labels";
import { getReceiptSettings } from "./settings-store";
import type { PaymentReceiptArgs, ReceiptItemRow, ReceiptSettings } from "./types";

function staffRows(args: PaymentReceiptArgs, settings: ReceiptSettings): string[] {
  const rows: string[] = [];
  if (settings.show_doctor && given(args.doctorName)) rows.push(row("Shifokor:", args.doctorName));
  if (settings.show_doctor_specialty && given(args.doctorSpecialty)) rows.push(row("Mutaxassislik:", args.doctorSpecialty));
  // The person who took the money is always named: the receipt is the patient's proof of payment.
  if (given(args.cashierName)) rows.push(row("Kassir:", args.cashierName));
  return rows;
}

/** The method by name; a payment split over several methods prints each leg with its amount. */
function paymentRows(args: PaymentReceiptArgs): string[] {
  const legs = args.payments ?? [];
  if (legs.length < 2) return [row("To'lov usuli:", paymentMethodLabel(legs[0]?.method ?? args.paymentMethod))];
  return [row("To'lov usuli:", paymentMethodLabel("mixed")), ...legs.map((leg) => row(`${paymentMethodLabel(leg.method)}:`, receiptSum(leg.amount)))];
}

function itemRow(item: ReceiptItemRow): string {
  const name = item.qty > 1 ? `${item.name} ×${item.qty}` : item.name;
  return `<tr><td>${escapeHtml(name)}</td><td class="r">${escapeHtml(receiptMoney(item.amount))}</td></tr>`;
}

/**
 * The payment receipt's browser printout (receipt paper). It always names the receipt number and
 * the cashier when known; the doctor rows and the long transaction id follow the clinic's
 * receipt settings (`settings`: the stored ones unless a caller prints with others, as a test
 * print of an unsaved form does).
 */
export function paymentReceiptHtml(args: PaymentReceiptArgs, settings: ReceiptSettings = getReceiptSettings()): string {
  const parts = [
    block("center bold", args.clinicName),
    block("center muted small", "TO'LOV CHEKI"),
    RULE,
    row("Sana:", args.date),
  ];
  if (given(args.receiptNo)) parts.push(row("Chek №:", args.receiptNo));
  parts.push(row("Bemor:", nameOrDash(args.patientName)));
  if (given(args.ticketNo)) parts.push(row("Navbat:", args.ticketNo, { boldValue: true }));
  const staff = staffRows(args, settings);
  if (staff.length > 0) parts.push(RULE, ...staff);
  parts.push(
    RULE,
    `<table>${args.items.map(itemRow).join("")}</table>`,
    RULE,
    row("JAMI:", receiptSum(args.totalUzs), { bold: true }),
    row("To'landi:", receiptSum(args.paidUzs)),
  );
  if (args.debtUzs > 0) parts.push(row("Qarz:", receiptSum(args.debtUzs)));
  parts.push(...paymentRows(args));
  if (settings.show_transaction_id) parts.push(RULE, block("center muted small", `№ ${args.transactionId ?? ""}`));
  return parts.join("");
}
