import { describe, expect, it } from "vitest";
import { formWith, line } from "./desk-test-data";
import { receiptContent, receiptDateText, receiptFromCheckout, receiptHtmlArgs } from "./receipt";

const form = formWith({
  patient: { id: "p1", full_name: "Karimova Aziza" },
  cart: [line("a", 50_000, 3), line("b", 20_000, 1, 5_000)],
  paymentMethod: "card",
  paid: "100000",
  debt: "65000",
  paidEdited: true,
});

describe("receipt", () => {
  it("takes the server's figures and the form's lines", () => {
    const receipt = receiptFromCheckout(
      { ticket_no: "007", ticket_code: "N-007", receipt_no: 12, total_uzs: 165_000, paid_uzs: 90_000, debt_uzs: 75_000, transaction_id: "t1", doctor_name: "Dr. Olimov", doctor_specialty: "Terapevt", cashier_name: "Nodira" },
      form,
      "Salima",
    );
    expect(receipt).toEqual({
      patientName: "Karimova Aziza",
      ticketNo: "N-007",
      receiptNo: "12",
      payments: [],
      totalUzs: 165_000,
      paidUzs: 90_000,
      debtUzs: 75_000,
      paymentMethod: "card",
      transactionId: "t1",
      doctorName: "Dr. Olimov",
      doctorSpecialty: "Terapevt",
      cashierName: "Nodira",
      items: [
        { name: "Xizmat a", qty: 3, amount: 150_000 },
        { name: "Xizmat b", qty: 1, amount: 15_000 },
      ],
    });
  });

  it("falls back to the form's paid and debt when the answer lacks them", () => {
    expect(receiptFromCheckout({ total_uzs: 165_000 }, form)).toMatchObject({ paidUzs: 100_000, debtUzs: 65_000, ticketNo: null, receiptNo: null });
  });

  it.each([
    { name: "the code the board shows", answer: { ticket_no: "001", ticket_code: "N-001" }, ticket: "N-001" },
    { name: "the number when no code came", answer: { ticket_no: "001", ticket_code: null }, ticket: "001" },
    { name: "nothing without a queue entry", answer: { ticket_no: null, ticket_code: null }, ticket: null },
  ])("prints the ticket as $name", ({ answer, ticket }) => {
    const receipt = receiptFromCheckout({ total_uzs: 165_000, ...answer }, form);
    expect(receipt.ticketNo).toBe(ticket);
    expect(receiptHtmlArgs(receipt, "K", "d").ticketNo).toBe(ticket);
  });

  it("names the signed-in user as cashier when the server names nobody", () => {
    expect(receiptFromCheckout({ cashier_name: null }, form, "Salima").cashierName).toBe("Salima");
    expect(receiptFromCheckout({ cashier_name: "Nodira" }, form, "Salima").cashierName).toBe("Nodira");
  });

  it.each([
    { moment: new Date(2026, 0, 5, 9, 7), text: "05/01/2026, 09:07" },
    { moment: new Date(2026, 11, 31, 23, 59), text: "31/12/2026, 23:59" },
  ])("dates as $text", ({ moment, text }) => {
    expect(receiptDateText(moment)).toBe(text);
  });

  it("prints number, ticket in bold, cashier and the method by name, the debt only when there is one", () => {
    const receipt = receiptFromCheckout({ ticket_code: "N-012", receipt_no: 5, total_uzs: 165_000, paid_uzs: 165_000, debt_uzs: 0, cashier_name: "Nodira" }, form);
    expect(receiptContent(receipt, "Shifo Nur", "05/01/2026, 09:07")).toEqual({
      header: "Shifo Nur",
      title: "TO'LOV CHEKI",
      lines: [
        { text: "Sana: 05/01/2026, 09:07" },
        { text: "Chek №: 5" },
        { text: "Bemor: Karimova Aziza" },
        { text: "Navbat: N-012", bold: true },
        { text: "Kassir: Nodira" },
        { text: "To'lov usuli: Plastik" },
      ],
      items: receipt.items,
      total_uzs: 165_000,
      paid_uzs: 165_000,
      footer: "Rahmat! Sog'ligingizga shifo tilaymiz!",
      cut: true,
    });
    const bare = { ...receipt, ticketNo: null, receiptNo: null, cashierName: null, patientName: "", debtUzs: 5_000, paymentMethod: "debt" };
    const content = receiptContent(bare, "Klinika", "d");
    expect(content.lines).toEqual([{ text: "Sana: d" }, { text: "Bemor: —" }, { text: "To'lov usuli: Qarz" }]);
    expect(content.debt_uzs).toBe(5_000);
  });

  it("prints each leg of a split with its method's name and amount", () => {
    const split = formWith({
      ...form,
      split: true,
      legs: [
        { method: "cash", amount_uzs: 100_000 },
        { method: "humo", amount_uzs: 65_000 },
        { method: "card", amount_uzs: 0 },
      ],
    });
    const receipt = receiptFromCheckout({ total_uzs: 165_000, paid_uzs: 165_000, debt_uzs: 0 }, split);
    expect(receipt.payments).toEqual([
      { method: "cash", amount: 100_000 },
      { method: "humo", amount: 65_000 },
    ]);
    const texts = (receiptContent(receipt, "K", "d").lines ?? []).map((line) => line.text);
    expect(texts.slice(-3)).toEqual(["To'lov usuli: Aralash", "  Naqd: 100 000 so'm", "  Humo: 65 000 so'm"]);
    expect(receiptHtmlArgs(receipt, "K", "d").payments).toEqual(receipt.payments);
  });
});
