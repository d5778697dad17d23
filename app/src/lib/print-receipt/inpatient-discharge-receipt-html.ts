import { RULE, block, given, nameOrDash, row } from "./html-parts";
import { receiptSum } from "./money-text";
import type { InpatientDischargeReceiptArgs } from "./types";

const positive = (value: number | undefined): value is number => typeof value === "number" && value > 0;

/** The inpatient discharge receipt's browser printout (receipt paper). */
export function inpatientDischargeReceiptHtml(args: InpatientDischargeReceiptArgs): string {
  const parts = [
    block("center bold", args.clinicName),
    block("center muted small", "STATSIONAR — CHIQISH CHEKI"),
    RULE,
    row("Sana:", args.date),
    row("Bemor:", nameOrDash(args.patientName)),
  ];
  if (given(args.roomLabel)) parts.push(row("Xona:", args.roomLabel));
  if (given(args.doctorName)) parts.push(row("Shifokor:", args.doctorName));
  parts.push(row("Davolangan kun:", `${args.days} kun`), RULE);
  if (positive(args.totalRoomUzs)) parts.push(row(`Xona (${args.days} kun):`, receiptSum(args.totalRoomUzs)));
  if (positive(args.totalMealUzs)) parts.push(row(`Ovqat (${args.days} kun):`, receiptSum(args.totalMealUzs)));
  if (positive(args.totalAttendantUzs)) {
    const who = given(args.attendantName) ? ` (${args.attendantName})` : "";
    parts.push(row(`Qarovchi${who}:`, receiptSum(args.totalAttendantUzs)));
  }
  if (positive(args.totalServicesUzs)) parts.push(row("Qo'shimcha xizmatlar:", receiptSum(args.totalServicesUzs)));
  parts.push(
    RULE,
    row("Kunlik to'lovlar jami:", receiptSum(args.totalDailyUzs), { bold: true }),
    row("To'langan (depozit):", receiptSum(args.totalDepositedUzs)),
    RULE,
  );
  if (args.balanceUzs < 0) parts.push(row("JAMI TO'LOV (QARZ):", receiptSum(Math.abs(args.balanceUzs)), { bold: true }));
  else parts.push(row("QOLDIQ:", receiptSum(Math.max(0, args.balanceUzs)), { bold: true }));
  return parts.join("");
}
