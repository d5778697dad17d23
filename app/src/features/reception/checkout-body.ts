import type { CheckoutBody } from "@tulpor/api-client";
import { amountOf, isRefusedAmount, type ReceptionForm } from "./reception-form";

/** Why a checkout cannot be sent, as the toast says it. */
export type CheckoutBlock = "Bemor tanlanmagan" | "Xizmat tanlanmagan" | "Summani to‘g‘ri kiriting" | "Chegirma sababini yozing";

/** The shortest reason the server accepts for a discount. */
export const DISCOUNT_REASON_MIN = 3;

export function hasDiscount(form: Pick<ReceptionForm, "cart">): boolean {
  return form.cart.some((item) => item.discount_uzs > 0);
}

/** True when the lines are discounted and the reason is too short. */
export function discountReasonMissing(form: Pick<ReceptionForm, "cart" | "discountReason">): boolean {
  return hasDiscount(form) && form.discountReason.trim().length < DISCOUNT_REASON_MIN;
}

/** The checkout request for the form, or the reason it cannot be sent. */
export function buildCheckoutBody(form: ReceptionForm): { body: CheckoutBody } | { block: CheckoutBlock } {
  if (!form.patient) return { block: "Bemor tanlanmagan" };
  if (form.cart.length === 0) return { block: "Xizmat tanlanmagan" };
  if (isRefusedAmount(form.paid) || isRefusedAmount(form.debt)) return { block: "Summani to‘g‘ri kiriting" };
  if (discountReasonMissing(form)) return { block: "Chegirma sababini yozing" };
  const body: CheckoutBody = {
    patient: { id: form.patient.id },
    doctor_id: form.doctor,
    items: form.cart.map((item) => ({
      service_id: item.service.id,
      quantity: item.quantity,
      unit_price_uzs: item.service.price_uzs,
      discount_uzs: item.discount_uzs,
    })),
    payment_method: form.paymentMethod,
    paid_amount_uzs: form.paymentMethod === "debt" ? 0 : amountOf(form.paid),
    debt_uzs: amountOf(form.debt),
    add_to_queue: form.doctor !== null,
  };
  const paidLegs = form.legs.filter((leg) => leg.amount_uzs > 0);
  if (form.split && paidLegs.length > 1) body.payments = paidLegs;
  const notes = form.notes.trim();
  if (notes !== "") body.notes = notes;
  if (form.qrReference) body.provider_reference = form.qrReference;
  if (hasDiscount(form)) body.discount_reason = form.discountReason.trim();
  return { body };
}
