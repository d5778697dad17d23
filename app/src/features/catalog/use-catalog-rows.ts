import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { CATALOG_PAGE_SIZE, catalogListKey, type CatalogClient } from "./catalog-client";

/**
 * The first page of an entity's rows for a search text; archived rows too when asked. Both are
 * part of the cache key, so typing and ticking reload the list.
 */
export function useCatalogRows(client: CatalogClient, entity: string, search: string, includeArchived: boolean) {
  return useQuery({
    queryKey: [...catalogListKey(entity), { q: search, includeArchived }],
    queryFn: () =>
      client.list(entity, { page: 1, pageSize: CATALOG_PAGE_SIZE, q: search, includeArchived }),
    placeholderData: keepPreviousData,
  });
}
