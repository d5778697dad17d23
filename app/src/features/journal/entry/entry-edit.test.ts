import { describe, expect, it } from "vitest";
import { debtLabelIsPending, editBody, editRowsFrom, entryFromTransaction, legsOnSplit, newTotal, readMoney, readQuantity, reprintData, type EditRow } from "./entry-edit";
import type { TransactionDetail } from "./transaction-detail";

const tx: TransactionDetail = {
  id: "tx-1", kind: "payment", register: "reception", void_reason: null, ticket_no: "A-001", occurred_at: "2026-12-16T09:00:00Z", patient_id: "p1", patient_name: "Aliyev Vali", patient_phone: "+998901112233",
  doctor_id: "d1", doctor_name: "Olimov", cashier_name: "Kassir", payment_method: "cash", notes: "Birinchi tashrif", is_void: false,
  items: [
    { service_id: "s1", name: "Konsultatsiya", quantity: 1, unit_price_uzs: 100_000, discount_uzs: 0, final_amount_uzs: 100_000 },
    { service_id: null, name: "Qo'lda kiritilgan", quantity: 1, unit_price_uzs: 20_000, discount_uzs: 0, final_amount_uzs: 20_000 },
    { service_id: "s2", name: "UZI", quantity: 2, unit_price_uzs: 50_000, discount_uzs: 10_000, final_amount_uzs: 90_000 },
  ],
  payments: [{ method: "cash", amount_uzs: 150_000 }],
  total_uzs: 210_000, paid_uzs: 150_000, debt_uzs: 60_000, status: "partial",
};

const rows: EditRow[] = editRowsFrom(tx);

describe("editing a payment", () => {
  it("starts from the lines that name a service, leaving the others out", () => {
    expect(rows.map((row) => row.name)).toEqual(["Konsultatsiya", "UZI"]);
    expect(rows[1]).toMatchObject({ service_id: "s2", quantity: 2, unit_price_uzs: 50_000, discount_uzs: 10_000 });
  });

  it("totals unit price × quantity − discount", () => {
    expect(newTotal(rows)).toBe(190_000);
    expect(newTotal([])).toBe(0);
  });

  it.each([
    ["3", 3], ["0", 1], ["-2", 1], ["abc", 1], ["", 1], ["2.7", 2],
  ])("reads the quantity %j as %d", (text, value) => {
    expect(readQuantity(text)).toBe(value);
  });

  it.each([
    ["50 000", 50_000], ["-5", 0], ["x", 0], ["", 0],
  ])("reads the price %j as %d", (text, value) => {
    expect(readMoney(text)).toBe(value);
  });

  it("sends the rows, the PIN, the doctor (null when none), the reason only when written", () => {
    expect(editBody({ rows, doctorId: null, reason: "  ", split: false, legs: [] }, "4321")).toEqual({
      items: [
        { service_id: "s1", quantity: 1, unit_price_uzs: 100_000, discount_uzs: 0 },
        { service_id: "s2", quantity: 2, unit_price_uzs: 50_000, discount_uzs: 10_000 },
      ],
      pin: "4321",
      doctor_id: null,
    });
    expect(editBody({ rows, doctorId: "d1", reason: " narx xato ", split: false, legs: [] }, "4321")).toMatchObject({ doctor_id: "d1", notes: "narx xato" });
  });

  it("sends the legs only when the split is on with more than one leg carrying money", () => {
    const legs = [{ method: "cash", amount_uzs: 100_000 }, { method: "card", amount_uzs: 0 }];
    expect(editBody({ rows, doctorId: null, reason: "", split: true, legs }, "4321").payments).toBeUndefined();
    const two = [{ method: "cash", amount_uzs: 100_000 }, { method: "card", amount_uzs: 90_000 }, { method: "humo", amount_uzs: 0 }];
    expect(editBody({ rows, doctorId: null, reason: "", split: true, legs: two }, "4321").payments).toEqual(two.slice(0, 2));
    expect(editBody({ rows, doctorId: null, reason: "", split: false, legs: two }, "4321").payments).toBeUndefined();
  });

  it("turns the split on with one cash leg of the new total, or keeps the legs it has", () => {
    expect(legsOnSplit([], 190_000)).toEqual([{ method: "cash", amount_uzs: 190_000 }]);
    const existing = [{ method: "card", amount_uzs: 5 }];
    expect(legsOnSplit(existing, 190_000)).toEqual(existing);
  });
});

describe("reprint data", () => {
  it("prints the payment as read", () => {
    expect(reprintData(tx, null)).toMatchObject({ totalUzs: 210_000, paidUzs: 150_000, debtUzs: 60_000, doctorName: "Olimov" });
  });

  it("prints an unsaved edit with its new total, paid cut to it and the rest as debt", () => {
    const cheaper = reprintData(tx, { rows: rows.slice(0, 1), doctorName: null });
    expect(cheaper).toMatchObject({ totalUzs: 100_000, paidUzs: 100_000, debtUzs: 0, doctorName: null });
    const dearer = reprintData(tx, { rows, doctorName: "Olimov" });
    expect(dearer).toMatchObject({ totalUzs: 190_000, paidUzs: 150_000, debtUzs: 40_000 });
  });
});

describe("the entry of a payment opened by its address", () => {
  it("is built from the transaction", () => {
    expect(entryFromTransaction(tx)).toMatchObject({
      source: "transaction", ref_id: "tx-1", amount_uzs: 210_000, status: "partial", description: "Birinchi tashrif",
      items: [{ name: "Konsultatsiya", quantity: 1, amount_uzs: 100_000 }, { name: "Qo'lda kiritilgan", quantity: 1, amount_uzs: 20_000 }, { name: "UZI", quantity: 2, amount_uzs: 90_000 }],
    });
  });

  it("calls the debt pending only while nothing was paid", () => {
    expect(debtLabelIsPending("debt")).toBe(true);
    expect(debtLabelIsPending("partial")).toBe(false);
  });
});
