import { paymentMethodLabel } from "../../lib/payment-method-labels";
import { flowMethodLabel } from "../cashier/cashier-methods";

/**
 * A payment method as the journal names it: in the reader's language where the cash desk has the
 * method's key, else by the printouts' Uzbek name (a code no table knows: "Boshqa").
 */
export function journalMethodText(code: string, t: (key: string, fallback: string) => string): string {
  const named = flowMethodLabel(code, t);
  return named === code ? paymentMethodLabel(code) : named;
}
