import type { CatalogGroup } from "@tulpor/api-client";

/** The catalog operations the editor calls; the page passes `api.catalog`, tests a fake. */
export type CatalogClient = Pick<CatalogGroup, "list" | "create" | "update" | "archive" | "restore">;

/** The list read by the editor: one page of this size. */
export const CATALOG_PAGE_SIZE = 200;

/** Cache key of an entity's lists; every change to the entity refreshes all of them. */
export const catalogListKey = (entity: string) => ["catalog", entity] as const;
