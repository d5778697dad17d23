import type { HttpMethods } from "../client";
import { queryString } from "../query";

/** A catalog row: `id` always; `version` on versioned entities, `is_archived` on archivable ones. */
export interface CatalogRow {
  id: string;
  version?: number;
  is_archived?: boolean;
  [field: string]: unknown;
}

/** The fields of a row as the editor sends them. */
export type CatalogBody = Record<string, unknown>;

export interface CatalogListParams {
  page?: number;
  pageSize?: number;
  /** Search text; left out when empty. */
  q?: string | null;
  /** Archived rows are listed too; sent as `includeArchived=true` only when set. */
  includeArchived?: boolean;
}

export interface CatalogPage<Row = CatalogRow> {
  items: Row[];
  total: number;
}

export interface CatalogGroup {
  list<Row extends CatalogRow = CatalogRow>(entity: string, params?: CatalogListParams): Promise<CatalogPage<Row>>;
  create<Row extends CatalogRow = CatalogRow>(entity: string, body: CatalogBody): Promise<Row>;
  /** `version` (when > 0) must be the row's current one, or the server refuses the change. */
  update<Row extends CatalogRow = CatalogRow>(entity: string, id: string, body: CatalogBody, version?: number): Promise<Row>;
  /** Marks the row archived; it stays and can be restored. */
  archive(entity: string, id: string, reason?: string): Promise<unknown>;
  restore(entity: string, id: string): Promise<unknown>;
  /** The row's earlier versions. */
  history<Row extends CatalogRow = CatalogRow>(entity: string, id: string): Promise<Row[]>;
}

const base = (entity: string) => `/api/v1/catalog/${entity}`;

export function createCatalogGroup(http: HttpMethods): CatalogGroup {
  return {
    list: (entity, params = {}) =>
      http.get(
        base(entity) +
          queryString({
            page: params.page,
            pageSize: params.pageSize,
            q: params.q,
            includeArchived: params.includeArchived === true ? "true" : undefined,
          }),
      ),
    create: (entity, body) => http.post(base(entity), body),
    update: (entity, id, body, version) =>
      http.patch(`${base(entity)}/${id}${version !== undefined && version > 0 ? `?version=${version}` : ""}`, body),
    archive: (entity, id, reason) => http.delete(`${base(entity)}/${id}${queryString({ reason })}`),
    restore: (entity, id) => http.post(`${base(entity)}/${id}/restore`),
    history: (entity, id) => http.get(`${base(entity)}/${id}/history`),
  };
}
