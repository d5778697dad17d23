import { afterEach, describe, expect, it } from "vitest";
import { escapeHtml } from "./html-escape";
import { inpatientDischargeReceiptHtml } from "./inpatient-discharge-receipt-html";
import { receiptMoney } from "./money-text";
import { paymentReceiptHtml } from "./payment-receipt-html";
import { queueTicketHtml } from "./queue-ticket-html";
import { setReceiptSettingsCache } from "./settings-store";
import { transactionReceiptA4Html } from "./transaction-receipt-a4-html";
import type { PaymentReceiptArgs } from "./types";

const NBSP = "\u00a0";

afterEach(() => {
  localStorage.clear();
});

/** The fragment's visible text, one entry per block, row and table row (cells joined by "|"). */
function textRows(html: string): string[] {
  const host = document.createElement("div");
  host.innerHTML = html;
  const rows: string[] = [];
  for (const element of host.querySelectorAll(":scope > div, tr, .totals > div, .meta > div")) {
    if (element.classList.contains("line")) rows.push("---");
    else if (element.tagName === "TR") rows.push([...element.children].map((cell) => cell.textContent).join("|"));
    else if (element.classList.contains("row")) rows.push([...element.children].map((cell) => cell.textContent).join("|"));
    else rows.push(element.textContent);
  }
  return rows.map((text) => text.replaceAll(NBSP, " "));
}

const payment: PaymentReceiptArgs = {
  clinicName: "Shifo Med",
  ticketNo: "A-007",
  date: "15.12.2026 14:05",
  patientName: "Karimov Aziz",
  items: [
    { name: "Konsultatsiya", qty: 1, amount: 150000 },
    { name: "Qon tahlili", qty: 2, amount: 80000 },
  ],
  totalUzs: 230000,
  paidUzs: 200000,
  debtUzs: 30000,
  paymentMethod: "cash",
  transactionId: "tx-42",
  doctorName: "Soliev Dilshod",
  doctorSpecialty: "Terapevt",
  cashierName: "Azamat S.",
};

describe("money in the printouts", () => {
  it.each([
    { value: 0, text: "0" },
    { value: 1500, text: "1 500" },
    { value: 1234567, text: "1 234 567" },
    { value: -30000, text: "-30 000" },
    { value: 2.5, text: "2,5" },
    { value: 1000.1234, text: "1 000,123" },
    { value: undefined, text: "0" },
    { value: Number.NaN, text: "0" },
  ])("$value prints as $text", ({ value, text }) => {
    expect(receiptMoney(value).replaceAll(NBSP, " ")).toBe(text);
  });
});

describe("paymentReceiptHtml", () => {
  it("prints the receipt in order with the default settings (doctor, specialty and cashier, no long id)", () => {
    expect(textRows(paymentReceiptHtml({ ...payment, receiptNo: "17" }))).toEqual([
      "Shifo Med",
      "TO'LOV CHEKI",
      "---",
      "Sana:|15.12.2026 14:05",
      "Chek №:|17",
      "Bemor:|Karimov Aziz",
      "Navbat:|A-007",
      "---",
      "Shifokor:|Soliev Dilshod",
      "Mutaxassislik:|Terapevt",
      "Kassir:|Azamat S.",
      "---",
      "Konsultatsiya|150 000",
      "Qon tahlili ×2|80 000",
      "---",
      "JAMI:|230 000 so'm",
      "To'landi:|200 000 so'm",
      "Qarz:|30 000 so'm",
      "To'lov usuli:|Naqd",
    ]);
  });

  it.each([
    { name: "one method", args: { paymentMethod: "click" }, rows: ["To'lov usuli:|Click"] },
    { name: "a method the printout does not know", args: { paymentMethod: "bitcoin" }, rows: ["To'lov usuli:|Boshqa"] },
    { name: "all owed", args: { paymentMethod: "debt" }, rows: ["To'lov usuli:|Qarz"] },
    {
      name: "a split, leg by leg",
      args: {
        paymentMethod: "mixed",
        payments: [
          { method: "cash", amount: 150000 },
          { method: "humo", amount: 50000 },
        ],
      },
      rows: ["To'lov usuli:|Aralash", "Naqd:|150 000 so'm", "Humo:|50 000 so'm"],
    },
    { name: "a single leg", args: { paymentMethod: "mixed", payments: [{ method: "card", amount: 200000 }] }, rows: ["To'lov usuli:|Plastik"] },
  ])("names the payment, never its code: $name", ({ args, rows }) => {
    const all = textRows(paymentReceiptHtml({ ...payment, ...args }));
    expect(all.slice(all.indexOf("Qarz:|30 000 so'm") + 1)).toEqual(rows);
  });

  it("has no debt row for debt 0, no ticket row without a ticket, and a dash for an empty name", () => {
    const rows = textRows(paymentReceiptHtml({ ...payment, debtUzs: 0, ticketNo: null, patientName: "  " }));
    expect(rows.some((text) => text.startsWith("Qarz:"))).toBe(false);
    expect(rows.some((text) => text.startsWith("Navbat:"))).toBe(false);
    expect(rows).toContain("Bemor:|—");
  });

  it("prints the ticket number bold", () => {
    expect(paymentReceiptHtml(payment)).toContain("<span>Navbat:</span><span><b>A-007</b></span>");
  });

  it.each([
    {
      name: "everything shown",
      settings: { show_doctor: true, show_doctor_specialty: true, show_cashier: true },
      args: {},
      staff: ["Shifokor:|Soliev Dilshod", "Mutaxassislik:|Terapevt", "Kassir:|Azamat S."],
    },
    { name: "only the cashier", settings: { show_doctor: false, show_doctor_specialty: false, show_cashier: true }, args: {}, staff: ["Kassir:|Azamat S."] },
    { name: "the cashier even when the settings hide it", settings: { show_doctor: false, show_doctor_specialty: false, show_cashier: false }, args: {}, staff: ["Kassir:|Azamat S."] },
    {
      name: "doctor shown but not known",
      settings: { show_cashier: true },
      args: { doctorName: null, doctorSpecialty: "" },
      staff: ["Kassir:|Azamat S."],
    },
    { name: "nothing applies", settings: { show_doctor: false, show_doctor_specialty: false }, args: { cashierName: null }, staff: [] },
    { name: "shown but no names", settings: { show_cashier: true }, args: { doctorName: null, doctorSpecialty: null, cashierName: null }, staff: [] },
  ])("staff block: $name", ({ settings, args, staff }) => {
    setReceiptSettingsCache(settings);
    const rows = textRows(paymentReceiptHtml({ ...payment, ...args }));
    const afterTicket = rows.indexOf("Navbat:|A-007") + 1;
    const expected = staff.length > 0 ? ["---", ...staff, "---", "Konsultatsiya|150 000"] : ["---", "Konsultatsiya|150 000"];
    expect(rows.slice(afterTicket, afterTicket + expected.length)).toEqual(expected);
  });

  it("ends with the transaction number when the settings ask for it", () => {
    setReceiptSettingsCache({ show_transaction_id: true });
    expect(textRows(paymentReceiptHtml(payment)).slice(-3)).toEqual(["To'lov usuli:|Naqd", "---", "№ tx-42"]);
  });

  it("escapes every text it is given, quotation marks included", () => {
    const nasty = `<img src=x onerror="alert('x')"> & "Ko'z"`;
    const html = paymentReceiptHtml({
      ...payment,
      clinicName: nasty,
      patientName: nasty,
      ticketNo: nasty,
      items: [{ name: nasty, qty: 3, amount: 1 }],
      paymentMethod: nasty,
      doctorName: nasty,
      transactionId: nasty,
      receiptNo: nasty,
    });
    expect(html).not.toContain("<img");
    expect(html).not.toContain(`"alert`);
    expect(html).toContain("&lt;img src=x onerror=&quot;alert(&#39;x&#39;)&quot;&gt; &amp; &quot;Ko&#39;z&quot;");
    expect(textRows(html)[0]).toBe(nasty);
  });
});

describe("escapeHtml", () => {
  it.each([
    { text: "a < b > c", html: "a &lt; b &gt; c" },
    { text: "Tom & Jerry", html: "Tom &amp; Jerry" },
    { text: `"quoted" 'single'`, html: "&quot;quoted&quot; &#39;single&#39;" },
    { text: "&amp;", html: "&amp;amp;" },
    { text: null, html: "" },
    { text: 42, html: "42" },
  ])("$text", ({ text, html }) => {
    expect(escapeHtml(text)).toBe(html);
  });
});

describe("queueTicketHtml", () => {
  const ticket = {
    clinicName: "Shifo Med",
    ticketNo: "A-007",
    date: "15.12.2026",
    time: "14:05",
    patientName: "Karimov Aziz",
    doctorName: "Soliev Dilshod",
    doctorRole: "Terapevt",
  };

  it.each([
    { serviceName: "Konsultatsiya", service: ["Xizmat:|Konsultatsiya"] },
    { serviceName: "—", service: [] },
    { serviceName: null, service: [] },
  ])("prints the ticket; service $serviceName", ({ serviceName, service }) => {
    expect(textRows(queueTicketHtml({ ...ticket, serviceName }))).toEqual([
      "Shifo Med",
      "---",
      "A-007",
      "NAVBAT RAQAMI",
      "---",
      "Sana:|15.12.2026",
      "Vaqt:|14:05",
      "---",
      "Bemor:|Karimov Aziz",
      "---",
      "Shifokor:|Soliev Dilshod",
      "Soha:|Terapevt",
      ...service,
      "---",
    ]);
  });
});

describe("transactionReceiptA4Html", () => {
  const copy = {
    clinicName: "Shifo Med",
    date: "15.12.2026 14:05",
    patientName: "Karimov Aziz",
    patientPhone: null,
    doctorName: "Soliev Dilshod",
    cashierName: null,
    paymentMethod: "card",
    transactionId: "tx-42",
    items: [
      { name: "Konsultatsiya", qty: 1, unitPrice: 150000, discount: 0, amount: 150000 },
      { name: "Qon tahlili", qty: 2, unitPrice: 45000, discount: 10000, amount: 80000 },
    ],
    totalUzs: 230000,
    paidUzs: 230000,
    debtUzs: 0,
  };

  it("has the heading, the given details, a numbered table and the totals without debt", () => {
    const html = transactionReceiptA4Html(copy);
    const host = document.createElement("div");
    host.innerHTML = html;
    expect(host.querySelector(".head")?.textContent).toBe("Shifo MedTO'LOV CHEKI (nusxa)№ tx-4215.12.2026 14:05");
    expect([...host.querySelectorAll(".meta > div")].map((cell) => cell.textContent)).toEqual([
      "Bemor:",
      "Karimov Aziz",
      "",
      "",
      "Shifokor:",
      "Soliev Dilshod",
      "To'lov usuli:",
      "card",
    ]);
    expect(textRows(html).filter((text) => text.includes("|"))).toEqual([
      "#|Xizmat|Soni|Narx|Chegirma|Summa",
      "1|Konsultatsiya|1|150 000|0|150 000",
      "2|Qon tahlili|2|45 000|10 000|80 000",
      "Jami:|230 000 so'm",
      "To'langan:|230 000 so'm",
      "Yakuniy:|230 000 so'm",
    ]);
    expect(host.querySelector(".totals .grand")?.textContent.replaceAll(NBSP, " ")).toBe("Yakuniy:230 000 so'm");
    expect(host.querySelector(".foot")?.textContent).toBe("Bu hujjat chek nusxasi sifatida qayta chop etilgan. Sana: 15.12.2026 14:05");
  });

  it("adds the debt row and the phone when given", () => {
    const rows = textRows(transactionReceiptA4Html({ ...copy, paidUzs: 200000, debtUzs: 30000, patientPhone: "+998 90 123 45 67" }));
    expect(rows).toContain("Qarz:|30 000 so'm");
    expect(rows).toContain("+998 90 123 45 67");
  });
});

describe("inpatientDischargeReceiptHtml", () => {
  const base = {
    clinicName: "Shifo Med",
    date: "15.12.2026",
    patientName: "Karimov Aziz",
    roomLabel: "12-xona",
    doctorName: null,
    days: 5,
    dailyRoomUzs: 100000,
    totalRoomUzs: 500000,
    totalMealUzs: 0,
    totalAttendantUzs: 150000,
    attendantName: "Karimova Zuhra",
    totalDailyUzs: 650000,
    totalServicesUzs: 120000,
    totalDepositedUzs: 600000,
  };

  it.each([
    { balanceUzs: -170000, last: "JAMI TO'LOV (QARZ):|170 000 so'm" },
    { balanceUzs: 25000, last: "QOLDIQ:|25 000 so'm" },
    { balanceUzs: 0, last: "QOLDIQ:|0 so'm" },
  ])("balance $balanceUzs ends with $last", ({ balanceUzs, last }) => {
    expect(textRows(inpatientDischargeReceiptHtml({ ...base, balanceUzs }))).toEqual([
      "Shifo Med",
      "STATSIONAR — CHIQISH CHEKI",
      "---",
      "Sana:|15.12.2026",
      "Bemor:|Karimov Aziz",
      "Xona:|12-xona",
      "Davolangan kun:|5 kun",
      "---",
      "Xona (5 kun):|500 000 so'm",
      "Qarovchi (Karimova Zuhra):|150 000 so'm",
      "Qo'shimcha xizmatlar:|120 000 so'm",
      "---",
      "Kunlik to'lovlar jami:|650 000 so'm",
      "To'langan (depozit):|600 000 so'm",
      "---",
      last,
    ]);
  });

  it("names the attendant's row without a name when unknown", () => {
    expect(textRows(inpatientDischargeReceiptHtml({ ...base, attendantName: null, balanceUzs: 0 }))).toContain("Qarovchi:|150 000 so'm");
  });
});
