import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { LOCALES } from "./locales";
import catalog from "./server-messages.json";
import { uzbekToCyrillic } from "./uzbek-cyrillic";

/** Every language the server answers in besides the Uzbek (Latin) of the key. */
const TRANSLATED: readonly string[] = LOCALES.filter((locale) => locale !== "uz-Latn");
const SERVER = resolve(import.meta.dirname, "../../../server/src");

const sections: Record<string, Record<string, Record<string, string>>> = { exact: catalog.exact, prefix: catalog.prefix };
const rows = Object.values(sections).flatMap((entries) => Object.entries(entries).map(([uzbek, texts]) => ({ uzbek, texts })));

/** The text of every C++ source of the server. */
function serverSources(): string {
  return readdirSync(SERVER, { recursive: true, encoding: "utf8" })
    .filter((file) => /\.(cpp|h)$/.test(file))
    .map((file) => readFileSync(join(SERVER, file), "utf8"))
    .join("\n");
}

describe("the server's message catalog", () => {
  it("gives every message in every offered language, the Cyrillic one written from the key", () => {
    const wrong = rows.flatMap(({ uzbek, texts }) => [
      ...TRANSLATED.filter((locale) => !(texts[locale] ?? "").trim()).map((locale) => `${uzbek}: no ${locale}`),
      ...(texts["uz-Cyrl"] === uzbekToCyrillic(uzbek) ? [] : [`${uzbek}: uz-Cyrl is not its transliteration`]),
      ...Object.keys(texts).filter((locale) => !TRANSLATED.includes(locale)).map((locale) => `${uzbek}: unknown ${locale}`),
    ]);
    expect(wrong).toEqual([]);
  });

  it("is keyed by texts the server says, so a reworded message is noticed", () => {
    const sources = serverSources();
    expect(rows.map(({ uzbek }) => uzbek).filter((uzbek) => !sources.includes(uzbek))).toEqual([]);
  });
});
