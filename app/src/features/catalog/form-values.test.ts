import type { CatalogRow } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { ENTITY_CONFIGS, entityConfig, FALLBACK_CONFIG } from "./entity-configs";
import {
  editRowValues,
  newRowValues,
  requiredFieldErrors,
  updateVersion,
  withLocaleText,
  withNumber,
  type FormValues,
} from "./form-values";

describe("entity configurations", () => {
  it("cover the 26 entities, each with a title, a configured name field and distinct field keys", () => {
    expect(Object.keys(ENTITY_CONFIGS)).toHaveLength(26);
    for (const [entity, config] of Object.entries(ENTITY_CONFIGS)) {
      const keys = config.fields.map((f) => f.key);
      expect(new Set(keys).size, entity).toBe(keys.length);
      expect(keys, entity).toContain(config.nameField);
      for (const field of config.fields) {
        if (field.type === "select") expect(field.options?.length, `${entity}.${field.key}`).toBeGreaterThan(0);
        if (field.type === "select" && field.default !== undefined) {
          expect(field.options?.map((o) => o.value), `${entity}.${field.key}`).toContain(field.default);
        }
      }
    }
  });

  it.each(["unknown-thing", "constructor", "__proto__", ""])("%j gets the fallback form: Katalog, one required Nomi", (entity) => {
    const config = entityConfig(entity);
    expect(config).toBe(FALLBACK_CONFIG);
    expect(config.title).toBe("Katalog");
    expect(config.fields).toEqual([{ key: "name", labelKey: "settings.catalogField.name", label: "Nomi", type: "text", required: true }]);
  });

  it("gives services the exact form", () => {
    expect(entityConfig("services").fields.map((f) => [f.label, f.key, f.type, f.required ?? false, f.default, f.min])).toEqual([
      ["Nomi", "name_i18n", "i18n", true, undefined, undefined],
      ["Narxi (UZS)", "price_uzs", "number", true, undefined, 0],
      ["Davomiyligi (min)", "duration_min", "number", false, 30, 1],
      ["Shifokor talab etiladi", "doctor_required", "boolean", false, true, undefined],
      ["Sug‘urta qoplanadi", "is_insurance_covered", "boolean", false, undefined, undefined],
      ["SKU (ixtiyoriy)", "sku", "text", false, undefined, undefined],
    ]);
  });
});

describe("form values", () => {
  it.each([
    { entity: "services", values: { duration_min: 30, doctor_required: true } },
    { entity: "rooms", values: { capacity: 1 } },
    { entity: "diagnostic-types", values: { duration_min: 30, result_kind: "report_only" } },
    { entity: "holidays", values: { is_closed: true } },
    { entity: "custom-roles", values: { base_role: "staff" } },
    { entity: "suppliers", values: {} },
  ])("a new $entity row starts from the defaults only", ({ entity, values }) => {
    expect(newRowValues(entityConfig(entity))).toEqual(values);
  });

  it("an edited row takes each configured field from the row, the default where it is absent or null", () => {
    const row: CatalogRow = {
      id: "s-1",
      version: 3,
      is_archived: false,
      clinic_id: "c-1",
      name_i18n: { "uz-Latn": "EKG" },
      price_uzs: 0,
      duration_min: null,
      doctor_required: false,
      sku: "",
    };
    expect(editRowValues(entityConfig("services"), row)).toEqual({
      name_i18n: { "uz-Latn": "EKG" },
      price_uzs: 0,
      duration_min: 30,
      doctor_required: false,
      sku: "",
    });
  });

  it.each([
    { text: "", result: { name: "x" } },
    { text: "   ", result: { name: "x" } },
    { text: "0", result: { name: "x", capacity: 0 } },
    { text: "4", result: { name: "x", capacity: 4 } },
    { text: "-2", result: { name: "x", capacity: -2 } },
    { text: "1e400", result: { name: "x" } },
  ])("a number field typed as '$text'", ({ text, result }) => {
    expect(withNumber({ name: "x", capacity: 2 }, "capacity", text)).toEqual(result);
  });

  it("a multilingual field holds the three locales and keeps locales it does not show", () => {
    let values: FormValues = {};
    values = withLocaleText(values, "name_i18n", "ru", "УЗИ");
    expect(values).toEqual({ name_i18n: { "uz-Latn": "", ru: "УЗИ", en: "" } });
    values = withLocaleText({ name_i18n: { "uz-Latn": "Qon", kk: "Қан" } }, "name_i18n", "uz-Latn", "Qon tahlili");
    expect(values).toEqual({ name_i18n: { "uz-Latn": "Qon tahlili", ru: "", en: "", kk: "Қан" } });
  });

  it.each([
    { row: { id: "a", version: 3 }, version: 3 },
    { row: { id: "a", version: 1 }, version: 1 },
    { row: { id: "a" }, version: undefined },
  ])("an update of $row is sent with version $version", ({ row, version }) => {
    expect(updateVersion(row)).toBe(version);
  });
});

describe("required fields", () => {
  it.each([
    { entity: "services", values: { name_i18n: { ru: "УЗИ" }, price_uzs: 0 }, errors: { name_i18n: "uz-latn" } },
    { entity: "services", values: { name_i18n: { "uz-Latn": "UZI" }, price_uzs: 0 }, errors: {} },
    { entity: "services", values: { name_i18n: { "uz-Latn": "UZI" } }, errors: { price_uzs: "empty" } },
    { entity: "services", values: {}, errors: { name_i18n: "uz-latn", price_uzs: "empty" } },
    { entity: "rooms", values: { number: "" }, errors: { number: "empty" } },
    { entity: "rooms", values: { number: "101" }, errors: {} },
    { entity: "payment-methods", values: { name_i18n: { "uz-Latn": "Naqd" }, type: "" }, errors: { type: "empty" } },
    { entity: "loyalty-rules", values: { name: "Tashrif", trigger_event: "visit", points_awarded: 0 }, errors: {} },
    { entity: "marketing-segments", values: { name: "VIP", is_dynamic: false }, errors: {} },
    { entity: "unknown-thing", values: { name: null }, errors: { name: "empty" } },
  ])("$entity $values → $errors", ({ entity, values, errors }) => {
    expect(requiredFieldErrors(entityConfig(entity), values)).toEqual(errors);
  });
});
