import { describe, expect, it } from "vitest";
import { formWith, line, service } from "./desk-test-data";
import { amountOf, DRAFT_DEFAULTS, initialForm, isRefusedAmount, receptionFormReducer, type ReceptionAction, type ReceptionDraft } from "./reception-form";

const add = (id: string, price: number): ReceptionAction => ({ type: "addService", service: service(id, price) });

function run(draft: Partial<ReceptionDraft>, actions: ReceptionAction[]) {
  return actions.reduce(receptionFormReducer, initialForm({ ...DRAFT_DEFAULTS, ...draft }));
}

describe("paid and debt", () => {
  it.each<{ name: string; draft?: Partial<ReceptionDraft>; actions: ReceptionAction[]; paid: string; debt: string }>([
    { name: "a fresh form with an empty cart", actions: [], paid: "0", debt: "0" },
    { name: "a plain visit: paid follows the total while untouched", actions: [add("a", 50_000), add("b", 70_000)], paid: "120000", debt: "0" },
    { name: "untouched paid follows the total down too", actions: [add("a", 50_000), add("b", 70_000), { type: "removeLine", serviceId: "b" }], paid: "50000", debt: "0" },
    { name: "typing paid sets the debt to the rest", actions: [add("a", 100_000), { type: "typePaid", text: "30000" }], paid: "30000", debt: "70000" },
    { name: "typed paid stays when services are added; the debt grows", actions: [add("a", 100_000), { type: "typePaid", text: "30000" }, add("b", 50_000)], paid: "30000", debt: "120000" },
    { name: "typing a debt sets paid to the rest", actions: [add("a", 100_000), { type: "typeDebt", text: "20000" }], paid: "80000", debt: "20000" },
    { name: "a debt above the total gives paid 0", actions: [add("a", 100_000), { type: "typeDebt", text: "150000" }], paid: "0", debt: "150000" },
    { name: "empty paid counts as 0", actions: [add("a", 100_000), { type: "typePaid", text: "" }], paid: "", debt: "100000" },
    { name: "text that cannot be read stays as typed and leaves the debt", actions: [add("a", 100_000), { type: "typePaid", text: "abc" }], paid: "abc", debt: "0" },
    { name: "paid above the total leaves no debt", actions: [add("a", 100_000), { type: "typePaid", text: "250000" }], paid: "250000", debt: "0" },
    { name: "an emptied paid field becomes the total when the total changes", actions: [add("a", 100_000), { type: "typePaid", text: "" }, add("b", 5_000)], paid: "105000", debt: "0" },
    { name: "typed paid above the new total is cut to it", actions: [add("a", 100_000), add("b", 50_000), { type: "typePaid", text: "140000" }, { type: "removeLine", serviceId: "b" }], paid: "100000", debt: "0" },
    { name: "\"= Jami\" pays in full and follows the total again", actions: [add("a", 100_000), { type: "typePaid", text: "10" }, { type: "payInFull" }, add("b", 1_000)], paid: "101000", debt: "0" },
    { name: "\"Qarz\" moves the whole total to debt", actions: [add("a", 120_000), { type: "setMethod", method: "debt" }], paid: "0", debt: "120000" },
    { name: "\"Qarz\" keeps the whole total in debt as services are added", actions: [{ type: "setMethod", method: "debt" }, add("a", 120_000), add("b", 30_000)], paid: "0", debt: "150000" },
    { name: "leaving \"Qarz\" on an untouched form pays in full again", actions: [add("a", 120_000), { type: "setMethod", method: "debt" }, { type: "setMethod", method: "card" }], paid: "120000", debt: "0" },
    { name: "leaving \"Qarz\" after typing keeps the amounts", actions: [add("a", 120_000), { type: "typePaid", text: "20000" }, { type: "setMethod", method: "debt" }, { type: "setMethod", method: "cash" }], paid: "0", debt: "120000" },
    { name: "a paid QR invoice sets paid to its amount", actions: [add("a", 120_000), { type: "qrPaid", invoiceId: "inv-1", amountUzs: 100_000 }], paid: "100000", debt: "20000" },
    { name: "at start an empty stored paid becomes the total", draft: { cart: [line("a", 40_000)], paid: "", debt: "0" }, actions: [], paid: "40000", debt: "0" },
    { name: "at start a typed paid is kept", draft: { cart: [line("a", 40_000)], paid: "15000", debt: "25000", paidEdited: true }, actions: [], paid: "15000", debt: "25000" },
    { name: "at start a typed paid above the total is cut", draft: { cart: [line("a", 40_000)], paid: "90000", debt: "0", paidEdited: true }, actions: [], paid: "40000", debt: "0" },
    { name: "at start a stored \"Qarz\" holds the total as debt", draft: { cart: [line("a", 40_000)], paymentMethod: "debt", paid: "40000" }, actions: [], paid: "0", debt: "40000" },
  ])("$name", ({ draft, actions, paid, debt }) => {
    const form = run(draft ?? {}, actions);
    expect({ paid: form.paid, debt: form.debt }).toEqual({ paid, debt });
  });
});

describe("split payment", () => {
  it("starts with one leg of the whole total in the current method, cash instead of debt", () => {
    const onCard = run({}, [add("a", 150_000), { type: "setMethod", method: "card" }, { type: "typePaid", text: "1" }, { type: "setSplit", on: true }]);
    expect(onCard).toMatchObject({ split: true, legs: [{ method: "card", amount_uzs: 150_000 }], paid: "150000", debt: "0" });
    const inDebt = run({}, [add("a", 150_000), { type: "setMethod", method: "debt" }, { type: "setSplit", on: true }]);
    expect(inDebt).toMatchObject({ paymentMethod: "cash", legs: [{ method: "cash", amount_uzs: 150_000 }], paid: "150000", debt: "0" });
  });

  it("sets paid to the legs' sum and debt to the rest; switching off keeps them", () => {
    const legs = [
      { method: "cash", amount_uzs: 100_000 },
      { method: "card", amount_uzs: 20_000 },
    ];
    const split = run({}, [add("a", 150_000), { type: "setSplit", on: true }, { type: "setLegs", legs }]);
    expect(split).toMatchObject({ paid: "120000", debt: "30000" });
    expect(receptionFormReducer(split, { type: "setSplit", on: false })).toMatchObject({ split: false, legs, paid: "120000", debt: "30000" });
  });
});

describe("other changes", () => {
  it("a received referral selects its patient and adds its service", () => {
    const form = run({}, [
      add("a", 10_000),
      { type: "receiveReferral", patient: { id: "p1", full_name: "Karimova Aziza", phone: null }, service: service("b", 20_000) },
    ]);
    expect(form.patient?.id).toBe("p1");
    expect(form.cart.map((item) => item.service.id)).toEqual(["a", "b"]);
    expect(form.paid).toBe("30000");
  });

  it.each([
    { method: "card", next: "card" },
    { method: "debt", next: "debt" },
    { method: "click", next: "cash" },
    { method: "payme", next: "cash" },
  ] as const)("the reset returns every field to its default, counts itself and after $method starts on $next", ({ method, next }) => {
    const filled = formWith({
      patient: { id: "p1", full_name: "Karimova Aziza" },
      doctor: "d1",
      cart: [line("a", 10_000)],
      paymentMethod: method,
      paid: "5000",
      debt: "5000",
      notes: "ertaga",
      paidEdited: true,
      split: true,
      legs: [{ method: "card", amount_uzs: 5_000 }],
      qrReference: "inv-1",
      discountReason: "doimiy bemor",
    });
    expect(receptionFormReducer(filled, { type: "reset" })).toEqual({
      ...DRAFT_DEFAULTS,
      paymentMethod: next,
      split: false,
      legs: [],
      qrReference: null,
      discountReason: "",
      resets: filled.resets + 1,
    });
  });

  it.each(["20.000", "20 000", "20,000", "20000", "20\u00a0000"])("reads %s typed in “To‘langan” as twenty thousand", (typed) => {
    const form = receptionFormReducer(formWith({ cart: [line("a", 50_000)] }), { type: "typePaid", text: typed });
    expect({ paid: form.paid, debt: form.debt, read: amountOf(form.paid) }).toEqual({ paid: typed, debt: "30000", read: 20_000 });
  });

  it.each(["20.5", "abc", "1e5", "-5000"])("keeps %s as typed, leaves the debt and refuses it", (typed) => {
    const start = formWith({ cart: [line("a", 50_000)] });
    const form = receptionFormReducer(start, { type: "typePaid", text: typed });
    expect({ paid: form.paid, debt: form.debt, refused: isRefusedAmount(form.paid) }).toEqual({ paid: typed, debt: start.debt, refused: true });
    // A later change of the cart does not overwrite what the receptionist must correct.
    expect(receptionFormReducer(form, { type: "addService", service: service("b", 10_000) }).paid).toBe(typed);
  });
});
