import thresholds from "./thresholds.json";

/**
 * Adult vital-sign norms, fixed in the program. The rules live in thresholds.json, which the
 * server compiles in too, so a value is classified the same on both sides (cases.json is run
 * through both).
 */

export type VitalKind = "temperature_c" | "pulse_bpm" | "systolic_mmhg" | "diastolic_mmhg" | "oxygen_saturation";
export type VitalLevel = "normal" | "warning" | "critical";

/** Every measure of a vital-sign record, with the range the server accepts. */
export type VitalMeasure = keyof typeof thresholds.accepted;

interface Rule {
  level: string;
  below?: number;
  above?: number;
  at_least?: number;
}

/** The classified kinds, in the order they are listed. */
export const VITAL_KINDS = thresholds.order as VitalKind[];

export const VITAL_LABEL = Object.fromEntries(
  VITAL_KINDS.map((kind) => [kind, thresholds.kinds[kind].label]),
) as Record<VitalKind, string>;

/** The inclusive range of each measure the server accepts. */
export const VITAL_ACCEPTED_RANGE: Readonly<Record<VitalMeasure, { min: number; max: number }>> = thresholds.accepted;

function isVitalKind(kind: string): kind is VitalKind {
  return (VITAL_KINDS as string[]).includes(kind);
}

function matches(rule: Rule, value: number): boolean {
  if (rule.below !== undefined && value < rule.below) return true;
  if (rule.above !== undefined && value > rule.above) return true;
  return rule.at_least !== undefined && value >= rule.at_least;
}

/** The level of one value; a kind that is not classified or a value that is not finite is normal. */
export function classifyVital(kind: string, value: number | null | undefined): VitalLevel {
  if (!isVitalKind(kind) || typeof value !== "number" || !Number.isFinite(value)) return "normal";
  const rules: Rule[] = thresholds.kinds[kind].rules;
  const hit = rules.find((rule) => matches(rule, value));
  return (hit?.level as VitalLevel | undefined) ?? "normal";
}

export interface BmiResult {
  /** Rounded to one decimal, half up. */
  value: number;
  category: string;
  level: VitalLevel;
}

/** Body-mass index, or null when either measure is missing, zero or negative. */
export function computeBmi(weightKg: number | null | undefined, heightCm: number | null | undefined): BmiResult | null {
  if (typeof weightKg !== "number" || typeof heightCm !== "number") return null;
  if (!Number.isFinite(weightKg) || !Number.isFinite(heightCm) || weightKg <= 0 || heightCm <= 0) return null;
  const metres = heightCm / 100;
  const value = Math.floor((weightKg / (metres * metres)) * 10 + 0.5) / 10;
  const band = thresholds.bmi.find((b) => !("below" in b) || b.below === undefined || value < b.below) ?? thresholds.bmi[thresholds.bmi.length - 1];
  if (band === undefined) return null;
  return { value, category: band.category, level: band.level as VitalLevel };
}

export interface CriticalVital {
  kind: VitalKind;
  label: string;
  value: number;
}

/** A value as a form or record holds it: a number, a typed text, or nothing. */
export type VitalInput = number | string | null | undefined;

function toNumber(value: VitalInput): number | null {
  if (value === null || value === undefined) return null;
  if (typeof value === "string") {
    if (value.trim() === "") return null;
    const parsed = Number(value.trim().replace(",", "."));
    return Number.isFinite(parsed) ? parsed : null;
  }
  return Number.isFinite(value) ? value : null;
}

/** Every critical value of the classified kinds, in their listed order. */
export function criticalVitals(values: Partial<Record<string, VitalInput>>): CriticalVital[] {
  const out: CriticalVital[] = [];
  for (const kind of VITAL_KINDS) {
    const value = toNumber(values[kind]);
    if (value === null) continue;
    if (classifyVital(kind, value) === "critical") out.push({ kind, label: VITAL_LABEL[kind], value });
  }
  return out;
}
