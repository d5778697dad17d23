import { describe, expect, it } from "vitest";
import { createI18n } from "./create-i18n";
import { LOCALES, TRANSLATION_GROUPS, type TranslationTree } from "./locales";
import { TRANSLATIONS } from "./tables";

function i18nWithProbe() {
  const i18n = createI18n();
  i18n.addResource("uz-Latn", "translation", "common.probeBoth", "uz matn");
  i18n.addResource("en", "translation", "common.probeBoth", "en text");
  i18n.addResource("en", "translation", "common.probeEnOnly", "en only");
  i18n.addResource("ru", "translation", "common.probeRu", "русский");
  i18n.addResource("uz-Latn", "translation", "common.probeEmpty", "");
  i18n.addResource("en", "translation", "common.probeEmpty", "en for empty");
  return i18n;
}

describe("language set-up", () => {
  it("registers all seven locales, starts in uz-Latn and falls back to en", () => {
    const i18n = createI18n();
    expect(i18n.language).toBe("uz-Latn");
    expect(i18n.options.fallbackLng).toEqual(["en"]);
    for (const locale of LOCALES) expect(i18n.hasResourceBundle(locale, "translation"), locale).toBe(true);
  });

  it.each([
    { name: "current language first", key: "common.probeBoth", fallback: undefined, text: "uz matn" },
    { name: "then en", key: "common.probeEnOnly", fallback: "standart", text: "en only" },
    { name: "an empty text counts as missing", key: "common.probeEmpty", fallback: undefined, text: "en for empty" },
    { name: "another locale is never consulted", key: "common.probeRu", fallback: "standart", text: "standart" },
    { name: "then the default given at the call", key: "common.nowhere", fallback: "standart", text: "standart" },
    { name: "then the key itself", key: "perm.patients.view_phi", fallback: undefined, text: "perm.patients.view_phi" },
  ])("lookup: $name", ({ key, fallback, text }) => {
    const i18n = i18nWithProbe();
    const result = fallback === undefined ? i18n.t(key) : i18n.t(key, fallback);
    expect(result).toBe(text);
  });

  it("uses en, not uz-Latn, when another current language lacks a key", async () => {
    const i18n = i18nWithProbe();
    await i18n.changeLanguage("ru");
    expect(i18n.t("common.probeBoth")).toBe("en text");
    expect(i18n.t("common.probeRu")).toBe("русский");
  });

  it("does not escape interpolated values", () => {
    const i18n = createI18n();
    expect(i18n.t("app.update.available", { version: "<0.2.0>" })).toBe("Yangi versiya mavjud (<0.2.0>)");
    expect(i18n.t("common.nowhere", { defaultValue: "{{who}} & co", who: "<b>Ali</b>" })).toBe("<b>Ali</b> & co");
  });
});

function keysOf(tree: TranslationTree, prefix = ""): string[] {
  return Object.entries(tree).flatMap(([k, v]) =>
    typeof v === "string" ? [prefix + k] : keysOf(v, `${prefix}${k}.`),
  );
}

describe("tables", () => {
  it("use only the known groups", () => {
    for (const locale of LOCALES) {
      for (const group of Object.keys(TRANSLATIONS[locale])) {
        expect(TRANSLATION_GROUPS, `${locale}: ${group}`).toContain(group);
      }
    }
  });

  it("have an Uzbek text for every English one, so no English shows in the Uzbek interface", () => {
    const uz = new Set(keysOf(TRANSLATIONS["uz-Latn"]));
    const missing = keysOf(TRANSLATIONS.en).filter((k) => !uz.has(k));
    expect(missing).toEqual([]);
  });
});
