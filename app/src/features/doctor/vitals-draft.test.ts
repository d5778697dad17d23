import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { localStore } from "./local-store";
import { checkVitals, EMPTY_VITALS, fieldLevel, readVitalsDraft, VITAL_FIELDS, vitalsDraftKey, type VitalField } from "./vitals-draft";

/** A storage over a plain map, or one that fails like a full or disabled storage. */
function memoryStorage(initial: Record<string, string> = {}): Storage {
  const items = new Map(Object.entries(initial));
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    key: (index) => [...items.keys()][index] ?? null,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}

/** The shared table of threshold cases the server's tests read too. */
const cases = JSON.parse(readFileSync(resolve(import.meta.dirname, "../../../../packages/schemas/src/vitals/cases.json"), "utf8")) as {
  classify: [string, number | null, string][];
};

const isField = (kind: string): kind is VitalField => (VITAL_FIELDS as readonly string[]).includes(kind);

describe("the vital-sign inputs' colours", () => {
  // The table the server runs too, typed into the form the way a doctor types it.
  const typed = cases.classify.filter(
    (entry): entry is [VitalField, number, string] => isField(entry[0]) && entry[1] !== null,
  );

  it.each(typed)("%s typed as %s is %s", (field, value, level) => {
    const expected = field === "weight_kg" || field === "height_cm" ? null : level;
    expect(fieldLevel(field, String(value))).toBe(expected);
    expect(fieldLevel(field, ` ${String(value).replace(".", ",")} `)).toBe(expected);
  });

  it.each([
    ["temperature_c", ""],
    ["temperature_c", "   "],
    ["pulse_bpm", "abc"],
    ["oxygen_saturation", "-"],
  ] as const)("%s with %j counts as normal", (field, text) => {
    expect(fieldLevel(field, text)).toBe("normal");
  });
});

describe("the vital-sign draft of a patient", () => {
  it.each([
    ["nothing stored", undefined, EMPTY_VITALS],
    ["text that is not JSON", "{oops", EMPTY_VITALS],
    ["a list", "[1,2]", EMPTY_VITALS],
    ["a number", "42", EMPTY_VITALS],
    ["fields of other types", JSON.stringify({ temperature_c: 39, pulse_bpm: null, weight_kg: "70" }), { ...EMPTY_VITALS, weight_kg: "70" }],
    ["a whole draft", JSON.stringify({ ...EMPTY_VITALS, temperature_c: "38,9", systolic_mmhg: "185", junk: "x" }), { ...EMPTY_VITALS, temperature_c: "38,9", systolic_mmhg: "185" }],
  ])("reads %s", (_label, stored, expected) => {
    const storage = memoryStorage(stored === undefined ? {} : { [vitalsDraftKey("p1")]: stored });
    expect(readVitalsDraft(localStore(() => storage), "p1")).toEqual(expected);
  });

  it("keeps one draft per patient", () => {
    const storage = memoryStorage();
    const store = localStore(() => storage);
    store.write(vitalsDraftKey("p1"), { ...EMPTY_VITALS, pulse_bpm: "130" });
    store.write(vitalsDraftKey("p2"), { ...EMPTY_VITALS, pulse_bpm: "72" });
    expect(readVitalsDraft(store, "p1").pulse_bpm).toBe("130");
    expect(readVitalsDraft(store, "p2").pulse_bpm).toBe("72");
  });

  it("never throws when the storage refuses reads and writes", () => {
    const refusing = memoryStorage();
    refusing.getItem = () => {
      throw new Error("SecurityError");
    };
    refusing.setItem = () => {
      throw new Error("QuotaExceededError");
    };
    const store = localStore(() => refusing);
    expect(() => store.write(vitalsDraftKey("p1"), EMPTY_VITALS)).not.toThrow();
    expect(readVitalsDraft(store, "p1")).toEqual(EMPTY_VITALS);
    const unreachable = localStore(() => {
      throw new Error("storage disabled");
    });
    expect(readVitalsDraft(unreachable, "p1")).toEqual(EMPTY_VITALS);
  });
});

describe("the vital-sign record sent on save", () => {
  it("sends empty inputs as null and the others as numbers", () => {
    expect(checkVitals({ ...EMPTY_VITALS, temperature_c: "36,6", pulse_bpm: " 72 ", height_cm: "175" })).toEqual({
      ok: true,
      values: {
        temperature_c: 36.6,
        pulse_bpm: 72,
        systolic_mmhg: null,
        diastolic_mmhg: null,
        oxygen_saturation: null,
        weight_kg: null,
        height_cm: 175,
      },
    });
  });

  it("refuses inputs that are not numbers or lie outside what the server accepts", () => {
    expect(checkVitals({ ...EMPTY_VITALS, temperature_c: "3 6", pulse_bpm: "400", oxygen_saturation: "101", weight_kg: "0" })).toEqual({
      ok: false,
      problems: { temperature_c: "number", pulse_bpm: "range", oxygen_saturation: "range", weight_kg: "range" },
    });
  });
});
