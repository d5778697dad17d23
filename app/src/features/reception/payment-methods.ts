/** The payment method codes of the desk's buttons; "debt" means nothing is paid now. */
export type DeskPaymentMethod = "cash" | "card" | "transfer" | "click" | "payme" | "debt";

export interface DeskPaymentMethodOption {
  code: DeskPaymentMethod;
  labelKey: string;
  label: string;
  accent: string;
}

export const PAYMENT_METHODS: readonly DeskPaymentMethodOption[] = [
  { code: "cash", labelKey: "reception.desk.method.cash", label: "Naqd", accent: "hsl(142 70% 45%)" },
  { code: "card", labelKey: "reception.desk.method.card", label: "Plastik", accent: "hsl(221 83% 53%)" },
  { code: "transfer", labelKey: "reception.desk.method.transfer", label: "O‘tkazma", accent: "hsl(262 83% 58%)" },
  { code: "click", labelKey: "reception.desk.method.clickQr", label: "Click QR", accent: "hsl(199 89% 48%)" },
  { code: "payme", labelKey: "reception.desk.method.paymeQr", label: "Payme QR", accent: "hsl(160 84% 39%)" },
  { code: "debt", labelKey: "reception.desk.method.debt", label: "Qarz", accent: "hsl(0 84% 60%)" },
];

export function isDeskPaymentMethod(value: unknown): value is DeskPaymentMethod {
  return PAYMENT_METHODS.some((method) => method.code === value);
}

/** The QR provider a method pays through, or null. */
export function qrProviderOf(method: DeskPaymentMethod): "click" | "payme" | null {
  return method === "click" || method === "payme" ? method : null;
}

/** True when the completion button must take the QR payment first. */
export function needsQrPayment(form: { paymentMethod: DeskPaymentMethod; qrReference: string | null }): boolean {
  return qrProviderOf(form.paymentMethod) !== null && !form.qrReference;
}
