import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";

const FOLDERS = [import.meta.dirname, join(import.meta.dirname, "../kiosk")];
const SOURCES = FOLDERS.flatMap((folder) =>
  readdirSync(folder)
    .filter((file) => /\.tsx?$/.test(file) && !/\.test\.tsx?$/.test(file))
    .map((file) => join(folder, file)),
);

const CALL = /\bt\(\s*"([\w.]+)",\s*"((?:[^"\\]|\\.)*)"/g;
const LOOK = /labelKey: "([\w.]+)", label: "((?:[^"\\]|\\.)*)"/g;

describe("queue and waiting-room texts", () => {
  it("the Uzbek table holds each text exactly as the call site gives it", () => {
    const found = SOURCES.flatMap((file) => {
      const source = readFileSync(file, "utf8");
      return [...source.matchAll(CALL), ...source.matchAll(LOOK)].map(([, key, text]): [string, string] => [key ?? "", JSON.parse(`"${text ?? ""}"`) as string]);
    });
    expect(found.length).toBeGreaterThan(50);
    const differing = found.filter(([key, text]) => i18n.getResource("uz-Latn", "translation", key) !== text);
    expect(differing).toEqual([]);
  });

  it.each([
    ["waiting", "Kutmoqda"],
    ["called", "Chaqirildi"],
    ["serving", "Qabulda"],
    ["served", "Yakunlangan"],
    ["left", "Ketdi"],
  ])("state %s is %s", (status, label) => {
    expect(i18n.t(`queue.status.${status}`)).toBe(label);
  });
});
