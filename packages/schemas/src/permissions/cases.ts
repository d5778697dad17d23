import { readFileSync } from "node:fs";

/** One case of effective-cases.json, the table the C++ library runs too. */
export interface EffectiveCase {
  name: string;
  role: string;
  custom?: unknown;
  override?: unknown;
  /** Values of the listed keys, each present in the result. */
  expect?: Record<string, boolean>;
  /** Every catalog key has this value. */
  every?: boolean;
  /** Exactly these keys are true, catalog or not. */
  held?: string[];
  /** Keys missing from the result. */
  absent?: string[];
}

export interface CheckCase {
  name: string;
  role: string;
  custom?: unknown;
  override?: unknown;
  keys: string[];
  any: boolean;
  all: boolean;
}

export interface CaseTable {
  structure: { modules: number; keys: number; dangerous: number; presets: number };
  effective: EffectiveCase[];
  checks: CheckCase[];
}

/**
 * Read with JSON.parse rather than imported: a bundler's JSON import may turn `"__proto__"` into a
 * prototype, and the table relies on it being a key.
 */
export function readCaseTable(): CaseTable {
  return JSON.parse(readFileSync(new URL("./effective-cases.json", import.meta.url), "utf8")) as CaseTable;
}
