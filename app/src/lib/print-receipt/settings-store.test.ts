import { afterEach, describe, expect, it } from "vitest";
import { DEFAULT_RECEIPT_SETTINGS } from "./settings-defaults";
import {
  RECEIPT_STORAGE_KEYS,
  clearPharmacyReceiptSettings,
  getPharmacyReceiptSettings,
  getReceiptSettings,
  getReceiptWidth,
  hasPharmacyReceiptOverride,
  setPharmacyReceiptSettings,
  setReceiptSettingsCache,
} from "./settings-store";

const { width: WIDTH_KEY, clinic: CLINIC_KEY, pharmacy: PHARMACY_KEY } = RECEIPT_STORAGE_KEYS;

afterEach(() => {
  localStorage.clear();
});

function store(entries: Record<string, string>) {
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
}

describe("paper width", () => {
  it.each([
    { stored: null, width: "80mm" },
    { stored: "58mm", width: "58mm" },
    { stored: "80mm", width: "80mm" },
    { stored: "60mm", width: "80mm" },
    { stored: "58", width: "80mm" },
    { stored: " 58mm", width: "80mm" },
  ])("$stored reads as $width", ({ stored, width }) => {
    if (stored !== null) localStorage.setItem(WIDTH_KEY, stored);
    expect(getReceiptWidth()).toBe(width);
  });
});

describe("clinic settings", () => {
  it.each<{ name: string; entries: Record<string, string>; expected: unknown }>([
    { name: "nothing stored", entries: {}, expected: DEFAULT_RECEIPT_SETTINGS },
    { name: "only a width", entries: { [WIDTH_KEY]: "58mm" }, expected: { ...DEFAULT_RECEIPT_SETTINGS, paper_width: "58mm" } },
    {
      name: "broken JSON",
      entries: { [WIDTH_KEY]: "58mm", [CLINIC_KEY]: "{not json" },
      expected: { ...DEFAULT_RECEIPT_SETTINGS, paper_width: "58mm" },
    },
    {
      name: "JSON that is not an object",
      entries: { [WIDTH_KEY]: "58mm", [CLINIC_KEY]: "[1,2]" },
      expected: { ...DEFAULT_RECEIPT_SETTINGS, paper_width: "58mm" },
    },
    {
      name: "a cached record",
      entries: { [CLINIC_KEY]: JSON.stringify({ brand_name: "SHIFO", font_size: 14, footer_note: null }) },
      expected: { ...DEFAULT_RECEIPT_SETTINGS, brand_name: "SHIFO", font_size: 14, footer_note: null },
    },
    {
      name: "a cached width that is no paper width",
      entries: { [WIDTH_KEY]: "58mm", [CLINIC_KEY]: JSON.stringify({ paper_width: "60mm" }) },
      expected: { ...DEFAULT_RECEIPT_SETTINGS, paper_width: "58mm" },
    },
  ])("$name", ({ entries, expected }) => {
    store(entries);
    expect(getReceiptSettings()).toEqual(expected);
  });

  it("merges a partial record into the cache and keeps its paper width in the width key", () => {
    setReceiptSettingsCache({ brand_name: "SHIFO", paper_width: "58mm" });
    setReceiptSettingsCache({ show_cashier: true });
    expect(getReceiptSettings()).toEqual({ ...DEFAULT_RECEIPT_SETTINGS, brand_name: "SHIFO", paper_width: "58mm", show_cashier: true });
    expect(localStorage.getItem(WIDTH_KEY)).toBe("58mm");
    expect(getReceiptWidth()).toBe("58mm");
  });

  it("leaves a field alone when the partial record gives it as undefined", () => {
    setReceiptSettingsCache({ brand_name: "SHIFO" });
    setReceiptSettingsCache({ brand_name: undefined, slogan: "Salomat bo'ling" });
    expect(getReceiptSettings()).toMatchObject({ brand_name: "SHIFO", slogan: "Salomat bo'ling" });
  });

  it("ignores disabled storage: defaults, and writes change nothing", () => {
    const original = Object.getOwnPropertyDescriptor(window, "localStorage");
    Object.defineProperty(window, "localStorage", {
      configurable: true,
      get() {
        throw new Error("storage disabled");
      },
    });
    try {
      expect(() => setReceiptSettingsCache({ brand_name: "X" })).not.toThrow();
      expect(getReceiptSettings()).toEqual(DEFAULT_RECEIPT_SETTINGS);
      expect(hasPharmacyReceiptOverride()).toBe(false);
    } finally {
      if (original) Object.defineProperty(window, "localStorage", original);
    }
  });
});

describe("pharmacy settings", () => {
  it("follow the clinic's settings while no override is saved", () => {
    setReceiptSettingsCache({ footer_note: "Klinika" });
    expect(hasPharmacyReceiptOverride()).toBe(false);
    expect(getPharmacyReceiptSettings().footer_note).toBe("Klinika");
  });

  it("once saved, no longer follow the clinic's changes; removing the override links them again", () => {
    setReceiptSettingsCache({ footer_note: "Klinika", font_size: 13 });
    setPharmacyReceiptSettings({ brand_name: "SHIFO DORIXONA" });
    expect(hasPharmacyReceiptOverride()).toBe(true);

    setReceiptSettingsCache({ footer_note: "Yangi izoh", font_size: 16 });
    expect(getPharmacyReceiptSettings()).toMatchObject({ brand_name: "SHIFO DORIXONA", footer_note: "Klinika", font_size: 13 });
    expect(getReceiptSettings()).toMatchObject({ brand_name: null, footer_note: "Yangi izoh", font_size: 16 });

    clearPharmacyReceiptSettings();
    expect(hasPharmacyReceiptOverride()).toBe(false);
    expect(getPharmacyReceiptSettings()).toMatchObject({ brand_name: null, footer_note: "Yangi izoh", font_size: 16 });
  });

  it("ignore a broken override", () => {
    setReceiptSettingsCache({ footer_note: "Klinika" });
    localStorage.setItem(PHARMACY_KEY, "{broken");
    expect(hasPharmacyReceiptOverride()).toBe(true);
    expect(getPharmacyReceiptSettings()).toEqual(getReceiptSettings());
  });
});
