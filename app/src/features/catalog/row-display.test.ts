import type { CatalogRow } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { entityConfig } from "./entity-configs";
import { i18n } from "../../lib/i18n";
import { displayName, secondaryText, versionLabel } from "./row-display";

const row = (fields: Record<string, unknown>): CatalogRow => ({ id: "r-1", ...fields });

describe("displayName", () => {
  it.each([
    { entity: "services", fields: { name_i18n: { "uz-Latn": "UZI qorin", ru: "УЗИ" } }, name: "UZI qorin" },
    { entity: "services", fields: { name_i18n: { "uz-Latn": "", uz: "Qon", ru: "Кровь" } }, name: "Qon" },
    { entity: "services", fields: { name_i18n: { ru: "Кровь", en: "Blood" } }, name: "Кровь" },
    { entity: "services", fields: { name_i18n: { en: "Blood" } }, name: "Blood" },
    { entity: "services", fields: { name_i18n: { kk: "Қан" } }, name: "Қан" },
    { entity: "services", fields: { name_i18n: {} }, name: "—" },
    { entity: "services", fields: {}, name: "—" },
    { entity: "services", fields: { name_i18n: null }, name: "—" },
    { entity: "rooms", fields: { number: "101", name_i18n: { "uz-Latn": "Palata" } }, name: "101" },
    { entity: "sms-templates", fields: { key: "appointment.reminder" }, name: "appointment.reminder" },
    { entity: "working-hours", fields: { day_of_week: 1 }, name: "1" },
    { entity: "room-tariffs", fields: { tariff_name: "Kunlik" }, name: "Kunlik" },
    { entity: "unknown-thing", fields: { name: "Rentgen" }, name: "Rentgen" },
    { entity: "unknown-thing", fields: { name: "" }, name: "—" },
  ])("$entity $fields → $name", ({ entity, fields, name }) => {
    expect(displayName(entityConfig(entity), row(fields))).toBe(name);
  });
});

describe("secondaryText", () => {
  it.each([
    { language: "uz-Latn", entity: "services", fields: { price_uzs: 150000 }, text: "150\u00a0000 so‘m" },
    { language: "ru", entity: "services", fields: { price_uzs: 1250000000 }, text: "1\u00a0250\u00a0000\u00a0000 сум" },
    { language: "uz-Latn", entity: "services", fields: { price_uzs: 0 }, text: "" },
    { language: "uz-Latn", entity: "services", fields: {}, text: "" },
    { language: "uz-Latn", entity: "rooms", fields: { floor: 2, tier: "lyuks" }, text: "2-qavat • Lyuks" },
    { language: "ru", entity: "rooms", fields: { floor: 2, tier: "lyuks" }, text: "2 этаж • Люкс" },
    { language: "uz-Latn", entity: "rooms", fields: { floor: 0 }, text: "0-qavat" },
    { language: "uz-Latn", entity: "rooms", fields: { tier: "penthouse" }, text: "penthouse" },
    { language: "uz-Latn", entity: "rooms", fields: { floor: null, tier: null }, text: "—" },
    { language: "uz-Latn", entity: "working-hours", fields: { day_of_week: "0" }, text: "Yakshanba" },
    { language: "uz-Cyrl", entity: "working-hours", fields: { day_of_week: 3 }, text: "Чоршанба" },
    { language: "kk", entity: "working-hours", fields: { day_of_week: 1 }, text: "Дүйсенбі" },
    { language: "uz-Latn", entity: "working-hours", fields: { day_of_week: 9 }, text: "—" },
    { language: "uz-Latn", entity: "lab-tests", fields: { price_uzs: 50000 }, text: "—" },
  ])("$language $entity $fields → '$text'", ({ language, entity, fields, text }) => {
    const t = i18n.getFixedT(language);
    expect(secondaryText(entity, row(fields), language, (key, fallback, options) => t(key, fallback, options ?? {}))).toBe(text);
  });
});

describe("versionLabel", () => {
  it.each([
    { fields: { version: 3 }, label: "v3" },
    { fields: {}, label: "v1" },
  ])("$fields → $label", ({ fields, label }) => {
    expect(versionLabel(row(fields))).toBe(label);
  });
});
