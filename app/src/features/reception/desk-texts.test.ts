import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";

const HERE = import.meta.dirname;
const SOURCES = readdirSync(HERE)
  .filter((file) => /\.tsx?$/.test(file) && !/\.test\.tsx?$/.test(file))
  .map((file) => join(HERE, file));

const CALL = /\bt\(\s*"([\w.]+)",\s*"((?:[^"\\]|\\.)*)"/g;

describe("reception desk texts", () => {
  it("the Uzbek table holds each text exactly as the call site gives it", () => {
    const found = SOURCES.flatMap((file) =>
      [...readFileSync(file, "utf8").matchAll(CALL)].map(([, key, text]): [string, string] => [key ?? "", JSON.parse(`"${text ?? ""}"`) as string]),
    );
    expect(found.length).toBeGreaterThan(40);
    const differing = found.filter(([key, text]) => i18n.getResource("uz-Latn", "translation", key) !== text);
    expect(differing).toEqual([]);
  });
});
