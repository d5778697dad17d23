import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";

const FEATURES = resolve(import.meta.dirname, "..");
const SOURCES = ["payments", "reception/patients", "reception/referrals"].flatMap((folder) =>
  readdirSync(join(FEATURES, folder))
    .filter((file) => file.endsWith(".tsx") && !file.endsWith(".test.tsx"))
    .map((file) => join(FEATURES, folder, file)),
);

const CALL = /\bt\(\s*"([\w.]+)",\s*"((?:[^"\\]|\\.)*)"/g;

describe("reception desk part texts", () => {
  it("the Uzbek table holds each text exactly as the call site gives it", () => {
    const found = SOURCES.flatMap((file) =>
      [...readFileSync(file, "utf8").matchAll(CALL)].map(([, key, text]): [string, string] => [
        key ?? "",
        JSON.parse(`"${text ?? ""}"`) as string,
      ]),
    );
    expect(found.length).toBeGreaterThan(50);
    const differing = found.filter(([key, text]) => i18n.getResource("uz-Latn", "translation", key) !== text);
    expect(differing).toEqual([]);
  });
});
