import type { BookableService } from "@tulpor/api-client";
import { readAmount } from "@tulpor/utils";
import type { PaymentLeg } from "../payments/payment-split-editor";
import { addToCart, cartTotal, changeLastQuantity, changeQuantity, removeLine, type CartItem } from "./cart";
import type { DeskPatient } from "./desk-patient";
import { qrProviderOf, type DeskPaymentMethod } from "./payment-methods";

/** The fields of a visit that the draft keeps across reloads. */
export interface ReceptionDraft {
  patient: DeskPatient | null;
  doctor: string | null;
  cart: CartItem[];
  paymentMethod: DeskPaymentMethod;
  /** The paid amount as typed. */
  paid: string;
  /** The debt amount as typed. */
  debt: string;
  notes: string;
  /**
   * False while the paid field follows the total (a fresh visit is paid in full); true once the
   * receptionist has typed paid or debt, split the payment or been paid by QR.
   */
  paidEdited: boolean;
}

export interface ReceptionForm extends ReceptionDraft {
  split: boolean;
  legs: PaymentLeg[];
  /** The paid QR invoice's id. */
  qrReference: string | null;
  /** Why the lines are discounted (sent with any discount). */
  discountReason: string;
  /** Counts the resets, so that persistence removes the stored fields instead of writing them. */
  resets: number;
}

export const DRAFT_DEFAULTS: ReceptionDraft = {
  patient: null,
  doctor: null,
  cart: [],
  paymentMethod: "cash",
  paid: "",
  debt: "0",
  notes: "",
  paidEdited: false,
};

export type ReceptionAction =
  | { type: "selectPatient"; patient: DeskPatient | null }
  | { type: "setDoctor"; doctorId: string | null }
  | { type: "addService"; service: BookableService }
  | { type: "changeQuantity"; serviceId: string; delta: number }
  | { type: "changeLastQuantity"; delta: number }
  | { type: "removeLine"; serviceId: string }
  | { type: "replaceCart"; cart: CartItem[] }
  | { type: "setDiscount"; serviceId: string; amountUzs: number }
  | { type: "setDiscountReason"; reason: string }
  | { type: "receiveReferral"; patient: DeskPatient; service: BookableService | null }
  | { type: "setMethod"; method: DeskPaymentMethod }
  | { type: "typePaid"; text: string }
  | { type: "typeDebt"; text: string }
  | { type: "payInFull" }
  | { type: "setSplit"; on: boolean }
  | { type: "setLegs"; legs: PaymentLeg[] }
  | { type: "setNotes"; notes: string }
  | { type: "qrPaid"; invoiceId: string; amountUzs: number }
  | { type: "reset" };

/** The amount a field's text reads as; 0 when it is empty or cannot be read (the field says why). */
export function amountOf(typed: string): number {
  const reading = readAmount(typed);
  return reading.ok ? reading.value : 0;
}

/** True when the text cannot be read as an amount. */
export function isRefusedAmount(typed: string): boolean {
  return !readAmount(typed).ok;
}

const text = (amount: number) => String(amount);

/**
 * The paid and debt fields after the total changed (and once at start): an untouched paid field
 * follows the total; a typed one that is empty becomes the total, one above the total is cut to
 * it, and the debt is what remains. The "debt" method then moves the whole total to debt.
 */
export function withTotalRules<T extends ReceptionDraft>(form: T): T {
  const total = cartTotal(form.cart);
  let { paid } = form;
  if (isRefusedAmount(paid)) return form.paymentMethod === "debt" ? { ...form, paid: "0", debt: text(total) } : form;
  if (!form.paidEdited || paid.trim() === "" || amountOf(paid) > total) paid = text(total);
  let debt = text(Math.max(0, total - amountOf(paid)));
  if (form.paymentMethod === "debt") {
    paid = "0";
    debt = text(total);
  }
  return { ...form, paid, debt };
}

/** The starting form from a stored draft. */
export function initialForm(draft: ReceptionDraft): ReceptionForm {
  return withTotalRules({ ...draft, split: false, legs: [], qrReference: null, discountReason: "", resets: 0 });
}

function withCart(form: ReceptionForm, cart: CartItem[]): ReceptionForm {
  const changed = cartTotal(cart) !== cartTotal(form.cart);
  const next = { ...form, cart };
  return changed ? withTotalRules(next) : next;
}

export function receptionFormReducer(form: ReceptionForm, action: ReceptionAction): ReceptionForm {
  const total = cartTotal(form.cart);
  switch (action.type) {
    case "selectPatient":
      return { ...form, patient: action.patient };
    case "setDoctor":
      return { ...form, doctor: action.doctorId };
    case "addService":
      return withCart(form, addToCart(form.cart, action.service));
    case "changeQuantity":
      return withCart(form, changeQuantity(form.cart, action.serviceId, action.delta));
    case "changeLastQuantity":
      return withCart(form, changeLastQuantity(form.cart, action.delta));
    case "removeLine":
      return withCart(form, removeLine(form.cart, action.serviceId));
    case "replaceCart":
      return withCart(form, action.cart);
    case "setDiscount": {
      // A discount covers at most the line's amount.
      const cart = form.cart.map((item) =>
        item.service.id === action.serviceId ? { ...item, discount_uzs: Math.min(Math.max(0, action.amountUzs), item.service.price_uzs * item.quantity) } : item,
      );
      return withCart(form, cart);
    }
    case "setDiscountReason":
      return { ...form, discountReason: action.reason };
    case "receiveReferral": {
      const cart = action.service ? addToCart(form.cart, action.service) : form.cart;
      return withCart({ ...form, patient: action.patient }, cart);
    }
    case "setMethod": {
      if (action.method === "debt") return { ...form, paymentMethod: "debt", paid: "0", debt: text(total) };
      // Leaving "debt" on a form whose amounts were never typed goes back to paying in full.
      if (form.paymentMethod === "debt" && !form.paidEdited) {
        return { ...form, paymentMethod: action.method, paid: text(total), debt: "0" };
      }
      return { ...form, paymentMethod: action.method };
    }
    // Text that cannot be read stays as typed, with the other field untouched, until corrected.
    case "typePaid":
      if (isRefusedAmount(action.text)) return { ...form, paid: action.text, paidEdited: true };
      return { ...form, paid: action.text, debt: text(Math.max(0, total - amountOf(action.text))), paidEdited: true };
    case "typeDebt":
      if (isRefusedAmount(action.text)) return { ...form, debt: action.text, paidEdited: true };
      return { ...form, debt: action.text, paid: text(Math.max(0, total - amountOf(action.text))), paidEdited: true };
    case "payInFull":
      return { ...form, paid: text(total), debt: "0", paidEdited: false };
    case "setSplit": {
      if (!action.on) return { ...form, split: false };
      // A split is a payment: from "debt" it starts in cash, and the method follows, so that the
      // checkout does not send "debt" with paid legs.
      const method = form.paymentMethod === "debt" ? "cash" : form.paymentMethod;
      return {
        ...form,
        paymentMethod: method,
        split: true,
        legs: [{ method, amount_uzs: total }],
        paid: text(total),
        debt: "0",
        paidEdited: true,
      };
    }
    case "setLegs": {
      const sum = action.legs.reduce((acc, leg) => acc + leg.amount_uzs, 0);
      return { ...form, legs: action.legs, paid: text(sum), debt: text(Math.max(0, total - sum)), paidEdited: true };
    }
    case "setNotes":
      return { ...form, notes: action.notes };
    case "qrPaid":
      return {
        ...form,
        qrReference: action.invoiceId,
        paid: text(action.amountUzs),
        debt: text(Math.max(0, total - action.amountUzs)),
        paidEdited: true,
      };
    case "reset":
      return {
        ...DRAFT_DEFAULTS,
        // The chosen method stays for the next patient, except a QR one: a QR payment belongs
        // to one visit, the next starts on cash.
        paymentMethod: qrProviderOf(form.paymentMethod) ? DRAFT_DEFAULTS.paymentMethod : form.paymentMethod,
        split: false,
        legs: [],
        qrReference: null,
        discountReason: "",
        resets: form.resets + 1,
      };
  }
}
