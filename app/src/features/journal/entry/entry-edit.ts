import type { EditItemsBody } from "@tulpor/api-client";
import type { PaymentLeg } from "../../payments/payment-split-editor";
import type { FeedEntry } from "../feed-types";
import type { TransactionDetail } from "./transaction-detail";

/** One row of a payment being rebuilt. */
export interface EditRow {
  key: string;
  service_id: string;
  name: string;
  quantity: number;
  unit_price_uzs: number;
  discount_uzs: number;
}

/** The journal row of a payment read by its address alone. */
export function entryFromTransaction(tx: TransactionDetail): FeedEntry {
  return {
    id: `transaction:${tx.id}`,
    source: "transaction",
    ref_id: tx.id,
    occurred_at: tx.occurred_at,
    patient_id: tx.patient_id,
    patient_name: tx.patient_name,
    patient_phone: tx.patient_phone,
    doctor_name: tx.doctor_name,
    diagnosis: null,
    amount_uzs: tx.total_uzs,
    status: tx.status,
    payment_method: tx.payment_method,
    description: tx.notes,
    note: null,
    cashier_name: tx.cashier_name,
    is_void: tx.is_void,
    items: tx.items.map((item) => ({ name: item.name, quantity: item.quantity, amount_uzs: item.final_amount_uzs })),
    cursor: "",
  };
}

/** The rows an edit starts from: the lines that name a service (the others cannot be re-priced). */
export function editRowsFrom(tx: TransactionDetail): EditRow[] {
  return tx.items.flatMap((item, index) =>
    item.service_id
      ? [{ key: `${index}`, service_id: item.service_id, name: item.name, quantity: item.quantity, unit_price_uzs: item.unit_price_uzs, discount_uzs: item.discount_uzs }]
      : [],
  );
}

/** A typed quantity: at least 1; anything that is not a number gives 1. */
export function readQuantity(text: string): number {
  const value = Math.trunc(Number(text.replace(/\s/g, "")));
  return Number.isFinite(value) && value >= 1 ? value : 1;
}

/** A typed price or discount: a whole number, 0 or more. */
export function readMoney(text: string): number {
  const value = Math.trunc(Number(text.replace(/[\s\u00a0]/g, "")));
  return Number.isFinite(value) && value > 0 ? value : 0;
}

export function rowAmount(row: EditRow): number {
  return row.unit_price_uzs * row.quantity - row.discount_uzs;
}

export function newTotal(rows: readonly EditRow[]): number {
  return rows.reduce((sum, row) => sum + rowAmount(row), 0);
}

/** Legs that carry money; only a split of more than one is sent. */
export function sentLegs(split: boolean, legs: readonly PaymentLeg[]): PaymentLeg[] | undefined {
  if (!split) return undefined;
  const paying = legs.filter((leg) => leg.amount_uzs > 0);
  return paying.length > 1 ? paying : undefined;
}

/** Turning the split on with no legs starts one cash leg of the new total; existing legs stay. */
export function legsOnSplit(legs: readonly PaymentLeg[], total: number): PaymentLeg[] {
  return legs.length > 0 ? [...legs] : [{ method: "cash", amount_uzs: total }];
}

export interface EditState {
  rows: EditRow[];
  doctorId: string | null;
  reason: string;
  split: boolean;
  legs: PaymentLeg[];
}

export function editBody(state: EditState, pin: string): EditItemsBody {
  const body: EditItemsBody = {
    items: state.rows.map((row) => ({ service_id: row.service_id, quantity: row.quantity, unit_price_uzs: row.unit_price_uzs, discount_uzs: row.discount_uzs })),
    pin,
    doctor_id: state.doctorId,
  };
  const reason = state.reason.trim();
  if (reason !== "") body.notes = reason;
  const legs = sentLegs(state.split, state.legs);
  if (legs) body.payments = legs;
  return body;
}

/** What a reprint prints: the payment as read, or the unsaved edit with its new total. */
export interface ReprintData {
  items: { name: string; qty: number; unitPrice: number; discount: number; amount: number }[];
  totalUzs: number;
  paidUzs: number;
  debtUzs: number;
  doctorName: string | null;
}

export function reprintData(tx: TransactionDetail, edit: { rows: readonly EditRow[]; doctorName: string | null } | null): ReprintData {
  if (!edit) {
    return {
      items: tx.items.map((item) => ({ name: item.name, qty: item.quantity, unitPrice: item.unit_price_uzs, discount: item.discount_uzs, amount: item.final_amount_uzs })),
      totalUzs: tx.total_uzs,
      paidUzs: tx.paid_uzs,
      debtUzs: tx.debt_uzs,
      doctorName: tx.doctor_name,
    };
  }
  const total = newTotal(edit.rows);
  const paid = Math.min(tx.paid_uzs, total);
  return {
    items: edit.rows.map((row) => ({ name: row.name, qty: row.quantity, unitPrice: row.unit_price_uzs, discount: row.discount_uzs, amount: rowAmount(row) })),
    totalUzs: total,
    paidUzs: paid,
    debtUzs: Math.max(0, total - paid),
    doctorName: edit.doctorName,
  };
}

/** The debt cell's label: "Qarz (kutilmoqda)" only while nothing at all was paid. */
export function debtLabelIsPending(status: string): boolean {
  return status === "debt";
}
