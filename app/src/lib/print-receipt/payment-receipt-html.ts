import { escapeHtml } from "./html-escape";
import { RULE, block, given, nameOrDash, row } from "./html-parts";
import { receiptMoney, receiptSum } from "./money-text";
import { getReceiptSettings } from "./settings-store";
import type { PaymentReceiptArgs, ReceiptItemRow, ReceiptSettings } from "./types";

function staffRows(args: PaymentReceiptArgs, settings: ReceiptSettings): string[] {
  const rows: string[] = [];
  if (settings.show_doctor && given(args.doctorName)) rows.push(row("Shifokor:", args.doctorName));
  if (settings.show_doctor_specialty && given(args.doctorSpecialty)) rows.push(row("Mutaxassislik:", args.doctorSpecialty));
  if (settings.show_cashier && given(args.cashierName)) rows.push(row("Kassir:", args.cashierName));
  return rows;
}

function itemRow(item: ReceiptItemRow): string {
  const name = item.qty > 1 ? `${item.name} ×${item.qty}` : item.name;
  return `<tr><td>${escapeHtml(name)}</td><td class="r">${escapeHtml(receiptMoney(item.amount))}</td></tr>`;
}

/**
 * The payment receipt's browser printout (receipt paper). Which staff rows and whether the
 * transaction number print follows the clinic's receipt settings.
 */
export function paymentReceiptHtml(args: PaymentReceiptArgs): string {
  const settings = getReceiptSettings();
  const parts = [
    block("center bold", args.clinicName),
    block("center muted small", "TO'LOV CHEKI"),
    RULE,
    row("Sana:", args.date),
    row("Bemor:", nameOrDash(args.patientName)),
  ];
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
  parts.push(row("To'lov usuli:", args.paymentMethod));
  if (settings.show_transaction_id) parts.push(RULE, block("center muted small", `№ ${args.transactionId ?? ""}`));
  return parts.join("");
}
