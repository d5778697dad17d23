import { describe, expect, it } from "vitest";
import { receiptContent } from "../reception/receipt";
import { reprintReceipt, type ReprintRow } from "./reprint";

const row: ReprintRow = {
  id: "tx-1",
  created_at: "2026-12-16T05:00:00.000Z",
  amount_uzs: 150_000,
  payment_method: "card",
  ticket_no: null,
  paid_amount_uzs: 100_000,
  debt_uzs: 50_000,
  patient: null,
  items: [{ service_name_snapshot: "EKG", quantity: 2, final_amount_uzs: null }],
};

describe("reprint of a listed payment", () => {
  it("prints the listed figures: total, paid, the debt only when above 0, and 'Mijoz' without a patient", () => {
    const content = receiptContent(reprintReceipt(row), "Klinika", "16/12/2026, 10:00");
    expect(content).toMatchObject({ total_uzs: 150_000, paid_uzs: 100_000, debt_uzs: 50_000, items: [{ name: "EKG", qty: 2, amount: 0 }] });
    expect(content.lines).toContainEqual({ text: "Bemor: Mijoz" });
    const paidInFull = receiptContent(reprintReceipt({ ...row, paid_amount_uzs: null, debt_uzs: 0 }), "Klinika", "");
    expect(paidInFull.paid_uzs).toBe(150_000);
    expect(paidInFull).not.toHaveProperty("debt_uzs");
  });
});
