import { describe, expect, it } from "vitest";
import { i18n, LANGUAGE_STORAGE_KEY, setupLanguages, storedLanguage } from "./i18n";

/** A storage holding `entries`; `broken` makes every call throw, as a disabled storage does. */
function memoryStorage(entries: Record<string, string> = {}, broken = false): Storage {
  const data = new Map(Object.entries(entries));
  const guard = () => {
    if (broken) throw new Error("storage is disabled");
  };
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    key: (index) => [...data.keys()][index] ?? null,
    getItem: (key) => (guard(), data.get(key) ?? null),
    setItem: (key, value) => (guard(), void data.set(key, value)),
    removeItem: (key) => void data.delete(key),
  };
}

describe("the language kept across reloads", () => {
  it.each([
    [{ [LANGUAGE_STORAGE_KEY]: "ru" }, "ru"],
    [{ [LANGUAGE_STORAGE_KEY]: "uz-Cyrl" }, "uz-Cyrl"],
    [{ [LANGUAGE_STORAGE_KEY]: "fr" }, null],
    [{}, null],
  ])("reads %o as %s", (entries, expected) => {
    expect(storedLanguage(memoryStorage(entries))).toBe(expected);
  });

  it("reads a disabled storage as no choice", () => {
    expect(storedLanguage(memoryStorage({ [LANGUAGE_STORAGE_KEY]: "ru" }, true))).toBeNull();
  });

  it("starts in the stored language and keeps each later choice", async () => {
    const storage = memoryStorage({ [LANGUAGE_STORAGE_KEY]: "ru" });
    setupLanguages(storage);
    expect(i18n.language).toBe("ru");
    expect(i18n.t("reception.desk.method.cash")).toBe("Наличные");
    await i18n.changeLanguage("kk");
    expect(storage.getItem(LANGUAGE_STORAGE_KEY)).toBe("kk");
    await i18n.changeLanguage("uz-Latn");
  });

  it("works on with a storage that refuses every call", async () => {
    const storage = memoryStorage({}, true);
    expect(() => setupLanguages(storage)).not.toThrow();
    await expect(i18n.changeLanguage("tg")).resolves.toBeTypeOf("function");
    expect(i18n.language).toBe("tg");
    await i18n.changeLanguage("uz-Latn");
  });
});
