import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";

const SRC = resolve(import.meta.dirname, "../..");
const SOURCES = [
  ...readdirSync(join(SRC, "features/shifts")).map((f) => join(SRC, "features/shifts", f)),
  ...readdirSync(join(SRC, "features/shift-settings")).map((f) => join(SRC, "features/shift-settings", f)),
  ...["features/cashier/cashier.tsx"].map((f) => join(SRC, f)),
].filter((file) => file.endsWith(".tsx") && !file.endsWith(".test.tsx"));

const CALL = /\bt\(\s*"([\w.]+)",\s*"((?:[^"\\]|\\.)*)"/g;

function calls(): [string, string][] {
  return SOURCES.flatMap((file) =>
    [...readFileSync(file, "utf8").matchAll(CALL)].map(([, key, text]): [string, string] => [
      key ?? "",
      JSON.parse(`"${text ?? ""}"`) as string,
    ]),
  );
}

describe("cash desk texts", () => {
  it("the Uzbek table holds each text exactly as the call site gives it", () => {
    const found = calls().filter(([key]) => /^(cashier|settings\.(operators|schedules|nurseRows))\./.test(key));
    expect(found.length).toBeGreaterThan(100);
    const differing = found.filter(([key, text]) => i18n.getResource("uz-Latn", "translation", key) !== text);
    expect(differing).toEqual([]);
  });
});
