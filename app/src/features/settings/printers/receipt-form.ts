import {
  DEFAULT_RECEIPT_SETTINGS,
  type PaymentReceiptArgs,
  type ReceiptSettings,
} from "../../../lib/print-receipt";

/** A number typed into a range field: clamped into [min, max]; unreadable → `fallback`. */
export function clampedNumber(value: unknown, min: number, max: number, fallback: number): number {
  const n = typeof value === "number" ? value : Number.parseFloat(String(value));
  if (!Number.isFinite(n)) return fallback;
  return Math.min(max, Math.max(min, n));
}

export const clampFontSize = (value: unknown) => clampedNumber(value, 8, 24, 12);
/** 1.0–2.0 in steps of 0.1. */
export const clampLineHeight = (value: unknown) => Math.round(clampedNumber(value, 1, 2, 1.4) * 10) / 10;
export const clampQrSize = (value: unknown) => Math.round(clampedNumber(value, 10, 50, 25));

/** A text field of the form: blank stores null. */
export function textOrNull(value: string): string | null {
  const trimmed = value.trim();
  return trimmed === "" ? null : trimmed;
}

/** The record "Saqlash" sends: the whole form, emptied texts as null. */
export function savedRecord(form: ReceiptSettings): ReceiptSettings {
  return {
    ...form,
    brand_name: textOrNull(form.brand_name ?? ""),
    slogan: textOrNull(form.slogan ?? ""),
    qr_text: textOrNull(form.qr_text ?? ""),
    footer_note: textOrNull(form.footer_note ?? ""),
  };
}

/** The form's starting record: the defaults overlaid with the clinic's stored settings. */
export function receiptFormOf(stored: Partial<ReceiptSettings> | null | undefined): ReceiptSettings {
  const out: ReceiptSettings = { ...DEFAULT_RECEIPT_SETTINGS };
  const fields: Record<string, unknown> = { ...stored };
  for (const [key, value] of Object.entries(fields)) {
    if (value !== undefined && key in out) (out as unknown as Record<string, unknown>)[key] = value;
  }
  return out;
}

/** Day, month, year, hours and minutes, as the test receipts print the moment. */
export function testMoment(now: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}, ${two(now.getHours())}:${two(now.getMinutes())}`;
}

/** The sample payment receipt of "Sinov chek". */
export function clinicTestReceipt(clinicName: string, now: Date): PaymentReceiptArgs {
  return {
    clinicName,
    ticketNo: "042",
    date: testMoment(now),
    patientName: "Test Bemor",
    items: [
      { name: "Konsultatsiya", qty: 1, amount: 150000 },
      { name: "Tahlil", qty: 1, amount: 80000 },
    ],
    totalUzs: 230000,
    paidUzs: 230000,
    debtUzs: 0,
    paymentMethod: "cash",
    transactionId: "TEST-12345678",
    doctorName: "Soliev D.",
    doctorSpecialty: "Terapevt",
    cashierName: "Azamat Saliev",
  };
}

/** The sample receipt of the pharmacy's "Sinov chek". */
export function pharmacyTestReceipt(brandName: string | null, now: Date): PaymentReceiptArgs {
  return {
    clinicName: brandName || "DORIXONA",
    date: testMoment(now),
    patientName: "Dorixona mijozi",
    items: [
      { name: "Paratsetamol 500mg", qty: 2, amount: 24000 },
      { name: "Vitamin C", qty: 1, amount: 18000 },
    ],
    totalUzs: 30000,
    paidUzs: 30000,
    debtUzs: 0,
    paymentMethod: "cash",
    transactionId: "TEST-PHARM",
  };
}
