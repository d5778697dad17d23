import type { CatalogBody, CatalogRow } from "@tulpor/api-client";
import type { CatalogField, EntityConfig } from "./entity-config";

/** The form's fields as they will be sent; a field that is not there is not sent. */
export type FormValues = CatalogBody;

/** The three locales the multilingual widget edits. */
export const FORM_LOCALES = ["uz-Latn", "ru", "en"] as const;
export type FormLocale = (typeof FORM_LOCALES)[number];

/** A new row: the configured defaults and nothing else. */
export function newRowValues(config: EntityConfig): FormValues {
  const values: FormValues = {};
  for (const field of config.fields) {
    if (field.default !== undefined) values[field.key] = field.default;
  }
  return values;
}

/** An edited row: each configured field from the row, or its default when the row has no value. */
export function editRowValues(config: EntityConfig, row: CatalogRow): FormValues {
  const values: FormValues = {};
  for (const field of config.fields) {
    const value = row[field.key];
    if (value !== undefined && value !== null) values[field.key] = value;
    else if (field.default !== undefined) values[field.key] = field.default;
  }
  return values;
}

/** The version an update is sent with; none for a row that carries no version. */
export function updateVersion(row: CatalogRow): number | undefined {
  return typeof row.version === "number" ? row.version : undefined;
}

/** A number input's text: an emptied field is removed, anything else is stored as a number. */
export function withNumber(values: FormValues, key: string, text: string): FormValues {
  const number = Number(text);
  const rest = Object.fromEntries(Object.entries(values).filter(([name]) => name !== key));
  return text.trim() === "" || !Number.isFinite(number) ? rest : { ...rest, [key]: number };
}

/** A multilingual field with one locale replaced; locales the widget does not show are kept. */
export function withLocaleText(values: FormValues, key: string, locale: FormLocale, text: string): FormValues {
  const current = values[key];
  const base = typeof current === "object" && current !== null ? (current as Record<string, unknown>) : {};
  const next: Record<string, unknown> = { ...base };
  for (const shown of FORM_LOCALES) next[shown] = typeof next[shown] === "string" ? next[shown] : "";
  next[locale] = text;
  return { ...values, [key]: next };
}

/** One locale of a multilingual field, "" when absent. */
export function localeText(value: unknown, locale: FormLocale): string {
  if (typeof value !== "object" || value === null) return "";
  const text = (value as Record<string, unknown>)[locale];
  return typeof text === "string" ? text : "";
}

/** Why a required field stops the save: no Uzbek (Latin) text, or no value at all. */
export type RequiredProblem = "uz-latn" | "empty";

function missing(field: CatalogField, value: unknown): RequiredProblem | undefined {
  if (!field.required) return undefined;
  if (field.type === "i18n") return localeText(value, "uz-Latn") === "" ? "uz-latn" : undefined;
  return value === undefined || value === null || value === "" ? "empty" : undefined;
}

/** The problem of each required field that is not filled; empty when the form may be sent. */
export function requiredFieldErrors(config: EntityConfig, values: FormValues): Record<string, RequiredProblem> {
  const errors: Record<string, RequiredProblem> = {};
  for (const field of config.fields) {
    const message = missing(field, values[field.key]);
    if (message !== undefined) errors[field.key] = message;
  }
  return errors;
}
