import type { CatalogRow } from "@tulpor/api-client";
import { moneyText } from "@tulpor/i18n";
import type { EntityConfig, FieldChoice } from "./entity-config";
import { entityConfig, WEEKDAYS } from "./entity-configs";

type Translate = (key: string, fallback: string, options?: Record<string, unknown>) => string;

const EMPTY = "—";

/** Locales tried, in this order, for a multilingual name. */
const NAME_LOCALES = ["uz-Latn", "uz", "ru", "en"] as const;

const isFilledText = (value: unknown): value is string => typeof value === "string" && value !== "";

/** The first filled locale of a multilingual text, then any filled value. */
export function multilingualText(value: Record<string, unknown>): string | undefined {
  for (const locale of NAME_LOCALES) {
    const text = value[locale];
    if (isFilledText(text)) return text;
  }
  return Object.values(value).find(isFilledText);
}

/** What names a row in the list and in the archive question; "—" when it has no name. */
export function displayName(config: EntityConfig, row: CatalogRow): string {
  const value = row[config.nameField];
  if (value === undefined || value === null || value === "") return EMPTY;
  if (typeof value === "object") return multilingualText(value as Record<string, unknown>) ?? EMPTY;
  if (typeof value === "string" || typeof value === "number" || typeof value === "boolean") return String(value);
  return EMPTY;
}

const present = (value: unknown): value is string | number =>
  (typeof value === "string" && value !== "") || typeof value === "number";

function servicePrice(row: CatalogRow, language: string): string {
  const price = row.price_uzs;
  return typeof price === "number" && price !== 0 ? moneyText(price, language) : "";
}

/** The label of a select's stored code in the reader's language; an unknown code shows as stored. */
function choiceText(choices: readonly FieldChoice[] | undefined, value: string, t: Translate): string {
  const choice = choices?.find((option) => option.value === value);
  return choice === undefined ? value : t(choice.labelKey, choice.label);
}

const ROOM_TIERS = entityConfig("rooms").fields.find((field) => field.key === "tier")?.options;

function roomPlace(row: CatalogRow, t: Translate): string {
  const floor = present(row.floor) ? t("settings.catalogFloor", "{{floor}}-qavat", { floor: String(row.floor) }) : "";
  const tier = present(row.tier) ? choiceText(ROOM_TIERS, String(row.tier), t) : "";
  if (floor && tier) return `${floor} • ${tier}`;
  return floor || tier || EMPTY;
}

function weekday(row: CatalogRow, t: Translate): string {
  const day = present(row.day_of_week) ? String(row.day_of_week) : "";
  return WEEKDAYS.some((choice) => choice.value === day) ? choiceText(WEEKDAYS, day, t) : EMPTY;
}

/**
 * The list's "Qo‘shimcha" column in the reader's language: a service's price, a room's floor and
 * tier, a weekday.
 */
export function secondaryText(entity: string, row: CatalogRow, language: string, t: Translate): string {
  switch (entity) {
    case "services":
      return servicePrice(row, language);
    case "rooms":
      return roomPlace(row, t);
    case "working-hours":
      return weekday(row, t);
    default:
      return EMPTY;
  }
}

/** "v<version>", v1 for a row that carries none. */
export function versionLabel(row: CatalogRow): string {
  return `v${typeof row.version === "number" ? String(row.version) : "1"}`;
}
