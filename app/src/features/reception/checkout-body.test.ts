import type { CheckoutBody } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { buildCheckoutBody } from "./checkout-body";
import { formWith, line } from "./desk-test-data";
import type { ReceptionForm } from "./reception-form";

const patient = { id: "p1", full_name: "Karimova Aziza" };

describe("checkout body", () => {
  it("sends the patient's id, the lines at the catalogue price and the amounts", () => {
    const built = buildCheckoutBody(formWith({ patient, cart: [line("a", 50_000, 3), line("b", 20_000, 1, 5_000)], paid: "100000", debt: "65000", paidEdited: true, discountReason: "Aksiya" }));
    expect(built).toEqual({
      body: {
        patient: { id: "p1" },
        doctor_id: null,
        items: [
          { service_id: "a", quantity: 3, unit_price_uzs: 50_000, discount_uzs: 0 },
          { service_id: "b", quantity: 1, unit_price_uzs: 20_000, discount_uzs: 5_000 },
        ],
        payment_method: "cash",
        paid_amount_uzs: 100_000,
        debt_uzs: 65_000,
        discount_reason: "Aksiya",
        add_to_queue: false,
      },
    });
  });

  it.each<{ name: string; form: Partial<ReceptionForm>; expected: Partial<CheckoutBody> }>([
    { name: "\"Qarz\" sends nothing paid", form: { paymentMethod: "debt", paid: "120000", debt: "120000" }, expected: { payment_method: "debt", paid_amount_uzs: 0, debt_uzs: 120_000 } },
    { name: "empty amounts count as 0", form: { paid: "", debt: "", paidEdited: true }, expected: { paid_amount_uzs: 0, debt_uzs: 0 } },
    { name: "a doctor puts the patient in the queue", form: { doctor: "d1" }, expected: { doctor_id: "d1", add_to_queue: true } },
    { name: "notes are sent trimmed when not empty", form: { notes: "  ertaga keladi " }, expected: { notes: "ertaga keladi" } },
    { name: "a discount sends its reason trimmed", form: { cart: [line("a", 150_000, 1, 15_000)], discountReason: " Nafaqaxo‘r " }, expected: { discount_reason: "Nafaqaxo‘r" } },
    { name: "a paid QR invoice is the provider reference", form: { paymentMethod: "click", qrReference: "inv-9" }, expected: { payment_method: "click", provider_reference: "inv-9" } },
    {
      name: "a split with two paid legs sends both",
      form: { split: true, legs: [{ method: "cash", amount_uzs: 100_000 }, { method: "card", amount_uzs: 50_000 }] },
      expected: { payments: [{ method: "cash", amount_uzs: 100_000 }, { method: "card", amount_uzs: 50_000 }] },
    },
    {
      name: "a split sends only its legs with an amount",
      form: { split: true, legs: [{ method: "cash", amount_uzs: 100_000 }, { method: "humo", amount_uzs: 0 }, { method: "card", amount_uzs: 50_000 }] },
      expected: { payments: [{ method: "cash", amount_uzs: 100_000 }, { method: "card", amount_uzs: 50_000 }] },
    },
  ])("$name", ({ form, expected }) => {
    const built = buildCheckoutBody(formWith({ patient, cart: [line("a", 150_000)], ...form }));
    expect("body" in built && built.body).toMatchObject(expected);
  });

  it.each([
    { name: "a split whose second leg is 0", form: { split: true, legs: [{ method: "cash", amount_uzs: 150_000 }, { method: "card", amount_uzs: 0 }] } },
    { name: "a split switched off", form: { split: false, legs: [{ method: "cash", amount_uzs: 100_000 }, { method: "card", amount_uzs: 50_000 }] } },
    { name: "blank notes and no QR invoice", form: { notes: "   ", qrReference: null } },
  ])("$name leaves the optional fields out", ({ form }) => {
    const built = buildCheckoutBody(formWith({ patient, cart: [line("a", 150_000)], ...form }));
    expect(Object.keys("body" in built ? built.body : {})).toEqual(["patient", "doctor_id", "items", "payment_method", "paid_amount_uzs", "debt_uzs", "add_to_queue"]);
  });

  it.each([
    { name: "no patient", form: { cart: [line("a", 1_000)] }, block: "Bemor tanlanmagan" },
    { name: "an empty cart", form: { patient }, block: "Xizmat tanlanmagan" },
    { name: "a paid amount with letters", form: { patient, cart: [line("a", 1_000)], paid: "20 000 so'm", paidEdited: true }, block: "Summani to‘g‘ri kiriting" },
    { name: "a paid amount with a fraction", form: { patient, cart: [line("a", 1_000)], paid: "20.5", paidEdited: true }, block: "Summani to‘g‘ri kiriting" },
    { name: "a debt that cannot be read", form: { patient, cart: [line("a", 1_000)], debt: "abc", paidEdited: true }, block: "Summani to‘g‘ri kiriting" },
    { name: "a discount without a reason", form: { patient, cart: [line("a", 1_000, 1, 100)] }, block: "Chegirma sababini yozing" },
    { name: "a discount with a two-letter reason", form: { patient, cart: [line("a", 1_000, 1, 100)], discountReason: " ab  " }, block: "Chegirma sababini yozing" },
  ])("refuses $name", ({ form, block }) => {
    expect(buildCheckoutBody(formWith(form))).toEqual({ block });
  });
});
