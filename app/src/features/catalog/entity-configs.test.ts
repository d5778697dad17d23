import { describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";
import { ENTITY_CONFIGS, FALLBACK_CONFIG } from "./entity-configs";

/** Every text of the catalog's forms with the key the editor looks it up by. */
function keyedTexts(): [string, string][] {
  return [FALLBACK_CONFIG, ...Object.values(ENTITY_CONFIGS)].flatMap((config) => [
    [config.titleKey, config.title] as [string, string],
    ...config.fields.flatMap((field) => [
      [field.labelKey, field.label] as [string, string],
      ...(field.placeholderKey === undefined ? [] : [[field.placeholderKey, field.placeholder ?? ""] as [string, string]]),
      ...(field.options ?? []).map((option) => [option.labelKey, option.label] as [string, string]),
    ]),
  ]);
}

describe("catalog forms", () => {
  it("write each label as the Uzbek text of its key, so every language shows the same label", () => {
    const differing = keyedTexts().filter(([key, text]) => i18n.getResource("uz-Latn", "translation", key) !== text);
    expect(differing).toEqual([]);
  });

  it("name their fields, titles and choices in the reader's language", () => {
    const t = i18n.getFixedT("ru");
    const rooms = ENTITY_CONFIGS.rooms;
    const type = rooms?.fields.find((field) => field.key === "type");
    expect([t(rooms?.titleKey ?? ""), t(type?.labelKey ?? ""), t(type?.options?.[1]?.labelKey ?? "")]).toEqual(["Кабинеты и палаты", "Тип", "Процедурная"]);
  });
});
