import type { CatalogRow } from "@tulpor/api-client";
import { Button } from "@tulpor/ui-web";
import { Archive, Pencil, RotateCcw } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { EntityConfig } from "./entity-config";
import { displayName, secondaryText, versionLabel } from "./row-display";

export interface CatalogTableProps {
  entity: string;
  config: EntityConfig;
  rows: readonly CatalogRow[];
  onEdit: (row: CatalogRow) => void;
  onArchive: (row: CatalogRow) => void;
  onRestore: (row: CatalogRow) => void;
}

const HEAD = "px-4 py-2.5 text-left text-xs font-medium uppercase tracking-wide text-muted-foreground";

/** The rows of an entity: name (archived ones marked), the extra column, version and actions. */
export function CatalogTable({ entity, config, rows, onEdit, onArchive, onRestore }: CatalogTableProps) {
  const { t, i18n } = useTranslation();
  return (
    <table className="w-full text-sm" data-testid="catalog-table">
      <thead className="border-b border-border bg-muted/50">
        <tr>
          <th className={HEAD}>{t("settings.catalogEditor.columnName", "Nomi")}</th>
          <th className={HEAD}>{t("settings.catalogEditor.columnExtra", "Qo‘shimcha")}</th>
          <th className={HEAD}>{t("settings.catalogEditor.columnVersion", "Versiya")}</th>
          <th className={`${HEAD} text-right`}>{t("settings.catalogEditor.columnActions", "Amal")}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => {
          const name = displayName(config, row);
          return (
            <tr key={row.id} className="border-b border-border last:border-0 hover:bg-muted/40" data-row-id={row.id}>
              <td className="px-4 py-2.5">
                <span className={row.is_archived ? "text-muted-foreground line-through decoration-muted-foreground/50" : "font-medium"}>
                  {name}
                </span>
                {row.is_archived === true && (
                  <span className="ml-2 inline-flex items-center rounded-full bg-amber-100 px-2 py-0.5 text-xs font-medium text-amber-800 dark:bg-amber-950 dark:text-amber-300">
                    {t("settings.catalogEditor.archivedBadge", "Arxivlangan")}
                  </span>
                )}
              </td>
              <td className="px-4 py-2.5 tabular-nums text-muted-foreground">{secondaryText(entity, row, i18n.language, (key, fallback, options) => t(key, fallback, options ?? {}))}</td>
              <td className="px-4 py-2.5 tabular-nums text-muted-foreground">{versionLabel(row)}</td>
              <td className="px-4 py-2 text-right whitespace-nowrap">
                {row.is_archived === true ? (
                  <Button variant="ghost" size="sm" onClick={() => onRestore(row)}>
                    <RotateCcw className="h-4 w-4" aria-hidden="true" />
                    {t("settings.catalogEditor.restore", "Tiklash")}
                  </Button>
                ) : (
                  <>
                    <Button variant="ghost" size="sm" onClick={() => onEdit(row)}>
                      <Pencil className="h-4 w-4" aria-hidden="true" />
                      {t("settings.catalogEditor.edit", "Tahrir")}
                    </Button>
                    <Button variant="ghost" size="sm" className="text-red-600" onClick={() => onArchive(row)}>
                      <Archive className="h-4 w-4" aria-hidden="true" />
                      {t("settings.catalogEditor.archive", "Arxiv")}
                    </Button>
                  </>
                )}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
