import { describe, expect, it } from "vitest";
import { formWith, line } from "./desk-test-data";
import { receiptContent, receiptDateText, receiptFromCheckout } from "./receipt";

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
      { ticket_no: "A-007", total_uzs: 165_000, paid_uzs: 90_000, debt_uzs: 75_000, transaction_id: "t1", doctor_name: "Dr. Olimov", doctor_specialty: "Terapevt", cashier_name: "Nodira" },
      form,
    );
    expect(receipt).toEqual({
      patientName: "Karimova Aziza",
      ticketNo: "A-007",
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
    expect(receiptFromCheckout({ total_uzs: 165_000 }, form)).toMatchObject({ paidUzs: 100_000, debtUzs: 65_000, ticketNo: null });
  });

  it.each([
    { moment: new Date(2026, 0, 5, 9, 7), text: "05/01/2026, 09:07" },
    { moment: new Date(2026, 11, 31, 23, 59), text: "31/12/2026, 23:59" },
  ])("dates as $text", ({ moment, text }) => {
    expect(receiptDateText(moment)).toBe(text);
  });

  it("prints the ticket in bold and the debt only when there is one", () => {
    const receipt = receiptFromCheckout({ ticket_no: "12", total_uzs: 165_000, paid_uzs: 165_000, debt_uzs: 0 }, form);
    expect(receiptContent(receipt, "Shifo Nur", "05/01/2026, 09:07")).toEqual({
      header: "Shifo Nur",
      title: "TO'LOV CHEKI",
      lines: [{ text: "Sana: 05/01/2026, 09:07" }, { text: "Bemor: Karimova Aziza" }, { text: "Navbat: 12", bold: true }],
      items: receipt.items,
      total_uzs: 165_000,
      paid_uzs: 165_000,
      footer: "Rahmat! Sog'ligingizga shifo tilaymiz!",
      cut: true,
    });
    const noTicket = { ...receipt, ticketNo: null, patientName: "", debtUzs: 5_000 };
    const content = receiptContent(noTicket, "Klinika", "d");
    expect(content.lines).toEqual([{ text: "Sana: d" }, { text: "Bemor: —" }]);
    expect(content.debt_uzs).toBe(5_000);
  });
});
