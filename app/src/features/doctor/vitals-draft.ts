import { classifyVital, VITAL_ACCEPTED_RANGE, type VitalLevel } from "@tulpor/schemas";
import type { LocalStore } from "./local-store";

/** The consultation form's vital-sign inputs, in screen order. */
export const VITAL_FIELDS = ["temperature_c", "pulse_bpm", "systolic_mmhg", "diastolic_mmhg", "oxygen_saturation", "weight_kg", "height_cm"] as const;
export type VitalField = (typeof VITAL_FIELDS)[number];

/** The inputs as typed. */
export type VitalTexts = Record<VitalField, string>;

export const EMPTY_VITALS: VitalTexts = {
  temperature_c: "",
  pulse_bpm: "",
  systolic_mmhg: "",
  diastolic_mmhg: "",
  oxygen_saturation: "",
  weight_kg: "",
  height_cm: "",
};

/** Weight and height are measured, never judged against a norm. */
const UNCLASSIFIED: ReadonlySet<VitalField> = new Set(["weight_kg", "height_cm"]);

/** The browser key of a patient's unsaved vital signs. */
export const vitalsDraftKey = (patientId: string) => `vitals-draft-${patientId}`;

/** The patient's stored draft; a missing or damaged one reads as empty fields. */
export function readVitalsDraft(store: LocalStore, patientId: string): VitalTexts {
  const value = store.read(vitalsDraftKey(patientId));
  if (typeof value !== "object" || value === null || Array.isArray(value)) return { ...EMPTY_VITALS };
  const stored = value as Record<string, unknown>;
  const texts = { ...EMPTY_VITALS };
  for (const field of VITAL_FIELDS) {
    const text = stored[field];
    if (typeof text === "string") texts[field] = text.slice(0, 16);
  }
  return texts;
}

/** A typed value: null when empty, NaN when it is not a number ("36,6" reads as 36.6). */
export function vitalNumber(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const value = Number(trimmed.replace(",", "."));
  return Number.isFinite(value) ? value : Number.NaN;
}

/** The colour level of an input, or null for the inputs never coloured. Empty or unreadable is normal. */
export function fieldLevel(field: VitalField, text: string): VitalLevel | null {
  if (UNCLASSIFIED.has(field)) return null;
  const value = vitalNumber(text);
  return classifyVital(field, value === null || Number.isNaN(value) ? null : value);
}

export function isEmptyVitals(texts: VitalTexts): boolean {
  return VITAL_FIELDS.every((field) => texts[field].trim() === "");
}

export type VitalProblem = "number" | "range";

export type VitalsCheck =
  | { ok: true; values: Record<VitalField, number | null> }
  | { ok: false; problems: Partial<Record<VitalField, VitalProblem>> };

/**
 * The inputs as the numbers a record is saved with (empty ones null), or each input that is not
 * a number or lies outside the range the server accepts.
 */
export function checkVitals(texts: VitalTexts): VitalsCheck {
  const values = {} as Record<VitalField, number | null>;
  const problems: Partial<Record<VitalField, VitalProblem>> = {};
  for (const field of VITAL_FIELDS) {
    const value = vitalNumber(texts[field]);
    values[field] = value;
    if (value === null) continue;
    const range = VITAL_ACCEPTED_RANGE[field];
    if (Number.isNaN(value)) problems[field] = "number";
    else if (value < range.min || value > range.max) problems[field] = "range";
  }
  return Object.keys(problems).length === 0 ? { ok: true, values } : { ok: false, problems };
}
