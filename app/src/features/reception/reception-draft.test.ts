import { beforeEach, describe, expect, it } from "vitest";
import { line } from "./desk-test-data";
import { clearDraft, draftKey, readDraft, readDraftField, writeDraftChanges, type StorageSource } from "./reception-draft";
import { DRAFT_DEFAULTS, type ReceptionDraft } from "./reception-form";

const local: StorageSource = () => window.localStorage;

/** Storage that refuses every access, as a disabled one does. */
const refusing: StorageSource = () => {
  throw new DOMException("storage disabled", "SecurityError");
};

/** Storage that reads but cannot write, as a full one. */
function fullStorage(): Storage {
  return {
    length: 0,
    key: () => null,
    clear: () => undefined,
    getItem: (key: string) => window.localStorage.getItem(key),
    setItem: () => {
      throw new DOMException("quota", "QuotaExceededError");
    },
    removeItem: () => {
      throw new DOMException("quota", "QuotaExceededError");
    },
  };
}

beforeEach(() => window.localStorage.clear());

describe("reading the draft", () => {
  it("gives the defaults with nothing stored", () => {
    expect(readDraft(local)).toEqual(DRAFT_DEFAULTS);
    expect(draftKey("paid")).toBe("tulpor.receptionDraft.v1.paid");
  });

  it("reads every field from its own key as JSON", () => {
    const cart = [line("a", 50_000, 2)];
    const stored: ReceptionDraft = {
      patient: { id: "p1", full_name: "Karimova Aziza", phone: "+998901234567", dob: "1990-04-01" },
      doctor: "d1",
      cart,
      paymentMethod: "payme",
      paid: "70000",
      debt: "30000",
      notes: "ertaga keladi",
      paidEdited: true,
    };
    for (const [field, value] of Object.entries(stored)) window.localStorage.setItem(`tulpor.receptionDraft.v1.${field}`, JSON.stringify(value));
    expect(readDraft(local)).toEqual(stored);
  });

  it.each([
    { field: "cart", stored: "[{broken" },
    { field: "cart", stored: '{"a":1}' },
    { field: "cart", stored: '[{"service":{"id":"a"},"quantity":1,"discount_uzs":0}]' },
    { field: "cart", stored: JSON.stringify([{ ...line("a", 1_000), quantity: 0 }]) },
    { field: "patient", stored: '{"id":"p1"}' },
    { field: "patient", stored: "undefined" },
    { field: "paymentMethod", stored: '"mixed"' },
    { field: "paid", stored: "150000" },
    { field: "doctor", stored: "42" },
    { field: "paidEdited", stored: '"yes"' },
  ] as const)("$field stored as $stored gives the default", ({ field, stored }) => {
    window.localStorage.setItem(draftKey(field), stored);
    expect(readDraftField(field, local)).toEqual(DRAFT_DEFAULTS[field]);
  });

  it("gives the defaults when storage cannot be reached", () => {
    expect(readDraft(refusing)).toEqual(DRAFT_DEFAULTS);
  });
});

describe("writing and clearing", () => {
  it("writes only the fields that changed", () => {
    const before = { ...DRAFT_DEFAULTS };
    const after = { ...before, notes: "izoh", paid: "1000" };
    writeDraftChanges(before, after, local);
    expect(window.localStorage.getItem(draftKey("notes"))).toBe('"izoh"');
    expect(window.localStorage.getItem(draftKey("paid"))).toBe('"1000"');
    expect(window.localStorage.getItem(draftKey("debt"))).toBeNull();
    expect(window.localStorage.getItem(draftKey("cart"))).toBeNull();
  });

  it("clearing removes every stored field and leaves other keys", () => {
    writeDraftChanges(DRAFT_DEFAULTS, { ...DRAFT_DEFAULTS, doctor: "d1", cart: [line("a", 1)], paymentMethod: "card" }, local);
    window.localStorage.setItem("reception_service_usage", '{"a":3}');
    clearDraft(local);
    expect(Object.keys(window.localStorage)).toEqual(["reception_service_usage"]);
  });

  it.each([
    { name: "disabled", storage: refusing },
    { name: "full", storage: fullStorage },
  ])("ignores $name storage", ({ storage }) => {
    expect(() => writeDraftChanges(DRAFT_DEFAULTS, { ...DRAFT_DEFAULTS, notes: "x" }, storage)).not.toThrow();
    expect(() => clearDraft(storage)).not.toThrow();
  });
});
