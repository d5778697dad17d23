import type { BookableService } from "@tulpor/api-client";
import { pickName } from "./cart";

/** Per-computer count of how often each service was put in a cart; it only orders the picker. */
export const SERVICE_USAGE_KEY = "reception_service_usage";

export type ServiceUsage = Readonly<Record<string, number>>;

export type ServiceSort = "popular" | "name-asc" | "name-desc" | "price-asc" | "price-desc";

/** The sort buttons; "popular" is drawn with the interface's flame icon before its label. */
export const SERVICE_SORTS: readonly { mode: ServiceSort; labelKey: string; label: string }[] = [
  { mode: "popular", labelKey: "reception.desk.sortBy.popular", label: "Eng ko‘p" },
  { mode: "name-asc", labelKey: "reception.desk.sortBy.nameAsc", label: "A → Z" },
  { mode: "name-desc", labelKey: "reception.desk.sortBy.nameDesc", label: "Z → A" },
  { mode: "price-asc", labelKey: "reception.desk.sortBy.priceAsc", label: "Arzon" },
  { mode: "price-desc", labelKey: "reception.desk.sortBy.priceDesc", label: "Qimmat" },
];

/** Tiles shown at most while searching and otherwise. */
export const SEARCH_TILE_LIMIT = 60;
export const BROWSE_TILE_LIMIT = 30;

type StorageSource = () => Storage;
const localStore: StorageSource = () => window.localStorage;

/** The stored counts; anything unreadable counts as no usage. */
export function readServiceUsage(storage: StorageSource = localStore): ServiceUsage {
  try {
    const parsed: unknown = JSON.parse(storage().getItem(SERVICE_USAGE_KEY) ?? "{}");
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
    return Object.fromEntries(
      Object.entries(parsed).filter((entry): entry is [string, number] => typeof entry[1] === "number" && entry[1] > 0),
    );
  } catch {
    return {};
  }
}

/** Reads, adds one for the service and writes back; returns the new counts even when writing fails. */
export function countServiceUse(serviceId: string, storage: StorageSource = localStore): ServiceUsage {
  const next = { ...readServiceUsage(storage) };
  next[serviceId] = (next[serviceId] ?? 0) + 1;
  try {
    storage().setItem(SERVICE_USAGE_KEY, JSON.stringify(next));
  } catch {
    // Full or disabled storage: the order of the tiles is a convenience.
  }
  return next;
}

export function matchesSearch(service: BookableService, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === "") return true;
  return Object.values(service.name_i18n).some((name) => typeof name === "string" && name.toLowerCase().includes(needle));
}

const collator = new Intl.Collator("uz-UZ");

/** Sorted copy; equal keys keep the catalogue order. */
export function sortServices(services: readonly BookableService[], mode: ServiceSort, usage: ServiceUsage): BookableService[] {
  const copy = [...services];
  switch (mode) {
    case "popular":
      return copy.sort((a, b) => (usage[b.id] ?? 0) - (usage[a.id] ?? 0));
    case "name-asc":
      return copy.sort((a, b) => collator.compare(pickName(a), pickName(b)));
    case "name-desc":
      return copy.sort((a, b) => collator.compare(pickName(b), pickName(a)));
    case "price-asc":
      return copy.sort((a, b) => a.price_uzs - b.price_uzs);
    case "price-desc":
      return copy.sort((a, b) => b.price_uzs - a.price_uzs);
  }
}

/** The tiles the picker shows: matching, sorted, at most 60 while searching and 30 otherwise. */
export function visibleServices(
  services: readonly BookableService[],
  search: string,
  mode: ServiceSort,
  usage: ServiceUsage,
): BookableService[] {
  const searching = search.trim() !== "";
  const limit = searching ? SEARCH_TILE_LIMIT : BROWSE_TILE_LIMIT;
  return sortServices(services.filter((service) => matchesSearch(service, search)), mode, usage).slice(0, limit);
}
