import { describe, expect, it } from "vitest";
import { cyrillicTableSource } from "./cyrillic-table";
import { LOCALES, type Locale, type TranslationTable, type TranslationTree } from "./locales";
import { TRANSLATIONS } from "./tables";
import { SHARED_LATIN_TERMS, uzbekTreeToCyrillic } from "./uzbek-cyrillic";

/** Every table the interface offers beside its source, Uzbek (Latin). */
const OFFERED = LOCALES.filter((locale) => locale !== "uz-Latn");
/** Tables written in Cyrillic letters: any English word in them is a text left untranslated. */
const CYRILLIC: readonly Locale[] = ["uz-Cyrl", "ru", "kk", "ky", "tg"];

/**
 * Texts that are the same word in Uzbek (Latin) and English, checked by hand: the Uzbek table
 * may hold them although the English table has the same text.
 */
const SAME_IN_UZBEK_AND_ENGLISH = new Set(["Tulpor", "—", "Marketing", "Administrator", "Kassir", "English", "Super admin", "Admin", "Email shablonlari", "Web profil", "Operator", "Aziza Karimova", "{{amount}} so'm", "Ertalabki smena", "Port", "Bank", "Model"]);

function entries(table: TranslationTable | TranslationTree, prefix = ""): [string, string][] {
  return Object.entries(table).flatMap(([key, value]: [string, string | TranslationTree]) =>
    typeof value === "string" ? [[prefix + key, value] as [string, string]] : entries(value, `${prefix}${key}.`),
  );
}

const SLOTS = /\{\{\s*(\w+)\s*\}\}/g;
const slotsOf = (text: string) => [...text.matchAll(SLOTS)].map(([, name]) => name).sort();
/** Latin words of a text, shared terms (QR, SMS, Argon2id…) left out. */
const latinWords = (text: string) => (text.replace(SLOTS, " ").match(/[A-Za-z][A-Za-z0-9]+/g) ?? []).filter((word) => !shared.has(word));

const shared = new Set<string>(SHARED_LATIN_TERMS);
const source = new Map(entries(TRANSLATIONS["uz-Latn"]));
const english = new Map(entries(TRANSLATIONS.en));
/** Every English word the English table uses, in lower case; texts it keeps in Uzbek are left out. */
const englishWords = new Set(
  [...english]
    .filter(([key, text]) => source.get(key) !== text)
    .flatMap(([, text]) => latinWords(text))
    .map((word) => word.toLowerCase()),
);

describe.each(OFFERED)("the %s table", (locale) => {
  const table = new Map(entries(TRANSLATIONS[locale]));

  it("holds a text for every key of the Uzbek (Latin) table, and no other key", () => {
    const missing = [...source.keys()].filter((key) => !(table.get(key) ?? "").trim());
    const extra = [...table.keys()].filter((key) => !source.has(key));
    expect({ missing, extra }).toEqual({ missing: [], extra: [] });
  });

  it("keeps every interpolation slot of the Uzbek text", () => {
    const wrong = [...source].filter(([key, text]) => table.has(key) && slotsOf(table.get(key) ?? "").join() !== slotsOf(text).join());
    expect(wrong.map(([key]) => key)).toEqual([]);
  });

  it.skipIf(!CYRILLIC.includes(locale))("holds no English word (shared terms such as QR and SMS aside)", () => {
    const english = [...table].filter(([, text]) => latinWords(text).some((word) => englishWords.has(word.toLowerCase())));
    expect(english).toEqual([]);
  });
});

describe("the Uzbek (Latin) table", () => {
  it("holds no English text where Uzbek has its own", () => {
    const same = [...source].filter(([key, text]) => english.get(key) === text && latinWords(text).length > 0 && !SAME_IN_UZBEK_AND_ENGLISH.has(text));
    expect(same).toEqual([]);
  });
});

describe("the Uzbek (Cyrillic) table", () => {
  it("is exactly the Latin table written by uzbekToCyrillic with its exceptions", async () => {
    await expect(cyrillicTableSource(TRANSLATIONS["uz-Latn"])).toMatchFileSnapshot("./tables/uz-cyrl.ts");
    expect(TRANSLATIONS["uz-Cyrl"]).toEqual(uzbekTreeToCyrillic(TRANSLATIONS["uz-Latn"]));
  });
});
