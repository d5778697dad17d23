import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { i18n } from "./i18n";

/**
 * Every translated call gives its Uzbek default beside the key (`t("key", "Matn")`); the Uzbek
 * table must hold that same text, or the page shows one text in the code and another on screen.
 * One check, run over each area's sources.
 */
const FEATURES = resolve(import.meta.dirname, "../features");

/** `t("key", "text")` at a call site. */
const CALL = /\bt\(\s*"([\w.]+)",\s*"((?:[^"\\]|\\.)*)"/g;
/** `labelKey: "key", label: "text"` in a table of labels looked up later. */
const LOOKUP = /labelKey: "([\w.]+)", label: "((?:[^"\\]|\\.)*)"/g;

const SOURCE = /\.tsx?$/;
const TEST = /\.test\.tsx?$/;

interface Area {
  name: string;
  /** Folders (every source file directly in them) and single files, relative to features/. */
  paths: string[];
  /** Only keys of these groups are this area's own texts. */
  keys?: RegExp;
  /** Fewer texts found than this means the scan missed the sources, not that they are clean. */
  atLeast: number;
}

const AREAS: Area[] = [
  { name: "reception desk", paths: ["reception"], atLeast: 40 },
  { name: "reception desk parts", paths: ["payments", "reception/patients", "reception/referrals"], atLeast: 50 },
  { name: "queue and waiting room", paths: ["queue", "kiosk"], atLeast: 50 },
  {
    name: "cash desk",
    paths: ["shifts", "shift-settings", "cashier/cashier.tsx"],
    keys: /^(cashier|settings\.(operators|schedules|nurseRows))\./,
    atLeast: 100,
  },
  {
    name: "cash desk page and reports",
    paths: ["cashier", "shifts/shift-report-dialog.tsx", "payments/cash-change.tsx"],
    keys: /^cashier\.(page|report)\./,
    atLeast: 150,
  },
  {
    name: "journal, patient profile and appointment requests",
    paths: ["journal", "journal/entry", "patient-profile", "appointment-requests", "settings/clinic.tsx"],
    keys: /^(journal|patientProfile|appointmentRequests)\./,
    atLeast: 250,
  },
  { name: "doctor's workspace", paths: ["doctor"], keys: /^doctor\./, atLeast: 100 },
];

function sourcesOf(paths: readonly string[]): string[] {
  return paths.flatMap((path) => {
    const full = join(FEATURES, path);
    if (!statSync(full).isDirectory()) return [full];
    return readdirSync(full)
      .filter((file) => SOURCE.test(file) && !TEST.test(file))
      .map((file) => join(full, file));
  });
}

/** Each key with the default text its call site gives, unescaped as the code's string holds it. */
function callSiteTexts(files: readonly string[]): [string, string][] {
  return files.flatMap((file) => {
    const source = readFileSync(file, "utf8");
    return [...source.matchAll(CALL), ...source.matchAll(LOOKUP)].map(([, key, text]): [string, string] => [
      key ?? "",
      JSON.parse(`"${text ?? ""}"`) as string,
    ]);
  });
}

describe("call-site texts and the Uzbek table", () => {
  it.each(AREAS)("$name: the Uzbek table holds each text exactly as the call site gives it", ({ paths, keys, atLeast }) => {
    const found = callSiteTexts(sourcesOf(paths)).filter(([key]) => !keys || keys.test(key));
    expect(found.length).toBeGreaterThan(atLeast);
    const differing = found.filter(([key, text]) => i18n.getResource("uz-Latn", "translation", key) !== text);
    expect(differing).toEqual([]);
  });
});
