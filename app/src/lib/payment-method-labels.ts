/**
 * The Uzbek name of every payment method code the server stores or answers, as printouts and
 * lists show it. A receipt never shows a code: one this table does not know prints as "Boshqa".
 */
const PAYMENT_METHOD_LABELS: Readonly<Record<string, string>> = {
  cash: "Naqd",
  card: "Plastik",
  transfer: "O‘tkazma",
  humo: "Humo",
  uzcard: "Uzcard",
  click: "Click",
  payme: "Payme",
  uzum: "Uzum",
  kaspi: "Kaspi",
  stripe: "Stripe",
  insurance: "Sug‘urta",
  debt: "Qarz",
  mixed: "Aralash",
};

export const UNKNOWN_METHOD_LABEL = "Boshqa";

export function paymentMethodLabel(code: string | null | undefined): string {
  if (!code) return UNKNOWN_METHOD_LABEL;
  return Object.hasOwn(PAYMENT_METHOD_LABELS, code) ? (PAYMENT_METHOD_LABELS[code] ?? UNKNOWN_METHOD_LABEL) : UNKNOWN_METHOD_LABEL;
}
