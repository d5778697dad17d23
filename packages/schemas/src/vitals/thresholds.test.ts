import { describe, expect, it } from "vitest";
import cases from "./cases.json";
import { classifyVital, computeBmi, criticalVitals, type VitalInput } from "./thresholds";

// cases.json is also run by the server's unit test server.unit.VitalRules: both sides must agree.

describe("shared vital-sign rules", () => {
  it.each(cases.classify as [string, number | null, string][])("%s %s is %s", (kind, value, level) => {
    expect(classifyVital(kind, value)).toBe(level);
  });

  it.each(cases.bmi as [number, number | null, number | null, string | null, string | null][])(
    "%s kg, %s cm: BMI %s %s",
    (weight, height, value, category, level) => {
      const bmi = computeBmi(weight, height);
      expect(bmi).toEqual(value === null ? null : { value, category, level });
    },
  );

  it.each(cases.critical as [Record<string, VitalInput>, [string, string, number][]][])(
    "critical values of %o",
    (values, expected) => {
      expect(criticalVitals(values).map((c) => [c.kind, c.label, c.value])).toEqual(expected);
    },
  );

  it("reads typed texts the way the form holds them, skipping empty and unreadable ones", () => {
    expect(criticalVitals({ temperature_c: " 39,1 ", pulse_bpm: "", systolic_mmhg: "abc" })).toEqual([
      { kind: "temperature_c", label: "Temperatura", value: 39.1 },
    ]);
    expect(classifyVital("pulse_bpm", Number.NaN)).toBe("normal");
    expect(classifyVital("oxygen_saturation", Number.NEGATIVE_INFINITY)).toBe("normal");
  });
});
