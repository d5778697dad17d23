import type { CatalogRow } from "@tulpor/api-client";
import type { EntityConfig } from "./entity-config";
import { WEEKDAYS } from "./entity-configs";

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

const SOM_DIGITS = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

function servicePrice(row: CatalogRow): string {
  const price = row.price_uzs;
  return typeof price === "number" && price !== 0 ? `${SOM_DIGITS.format(price)} so'm` : "";
}

function roomPlace(row: CatalogRow): string {
  const floor = present(row.floor) ? `${String(row.floor)}-qavat` : "";
  const tier = present(row.tier) ? String(row.tier) : "";
  if (floor && tier) return `${floor} • ${tier}`;
  return floor || tier || EMPTY;
}

function weekday(row: CatalogRow): string {
  const day = present(row.day_of_week) ? String(row.day_of_week) : "";
  return WEEKDAYS.find((choice) => choice.value === day)?.label ?? EMPTY;
}

/** The list's "Qo‘shimcha" column: a service's price, a room's floor and tier, a weekday. */
export function secondaryText(entity: string, row: CatalogRow): string {
  switch (entity) {
    case "services":
      return servicePrice(row);
    case "rooms":
      return roomPlace(row);
    case "working-hours":
      return weekday(row);
    default:
      return EMPTY;
  }
}

/** "v<version>", v1 for a row that carries none. */
export function versionLabel(row: CatalogRow): string {
  return `v${typeof row.version === "number" ? String(row.version) : "1"}`;
}
