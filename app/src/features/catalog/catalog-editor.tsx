import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CatalogRow } from "@tulpor/api-client";
import { Button, Card, ConfirmDialog, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { Plus, Search } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { messageOr } from "../../lib/error-text";
import { catalogListKey, type CatalogClient } from "./catalog-client";
import { CatalogFormPanel } from "./catalog-form-panel";
import { CatalogTable } from "./catalog-table";
import { entityConfig } from "./entity-configs";
import { displayName } from "./row-display";
import { useCatalogRows } from "./use-catalog-rows";

/** Which form the side panel shows: a new row, or the row being edited. */
type PanelState = { kind: "closed" } | { kind: "new" } | { kind: "edit"; row: CatalogRow };

/** The generic editor of one catalog entity: search, list, archive and restore, and the form panel. */
export function CatalogEditor({ entity, client }: { entity: string; client: CatalogClient }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const config = entityConfig(entity);
  const [search, setSearch] = useState("");
  const [includeArchived, setIncludeArchived] = useState(false);
  const [panel, setPanel] = useState<PanelState>({ kind: "closed" });
  const [toArchive, setToArchive] = useState<CatalogRow | null>(null);

  const list = useCatalogRows(client, entity, search, includeArchived);
  const items = list.data?.items ?? [];
  const needle = search.toLowerCase();
  const rows = items.filter((row) => displayName(config, row).toLowerCase().includes(needle));

  const refresh = () => queryClient.invalidateQueries({ queryKey: catalogListKey(entity) });

  const archive = useMutation({
    mutationFn: (row: CatalogRow) => client.archive(entity, row.id),
    onSuccess: async () => {
      toast.success(t("settings.catalogEditor.archived", "Arxivlandi"));
      await refresh();
    },
    onError: (error) => toast.error(messageOr(error, t("settings.catalogEditor.archiveFailed", "Arxivlashda xatolik"))),
  });

  const restore = useMutation({
    mutationFn: (row: CatalogRow) => client.restore(entity, row.id),
    onSuccess: async () => {
      toast.success(t("settings.catalogEditor.restored", "Tiklandi"));
      await refresh();
    },
    onError: (error) => toast.error(messageOr(error, t("settings.catalogEditor.restoreFailed", "Tiklashda xatolik"))),
  });

  let body;
  if (list.isPending) {
    body = <p className="p-8 text-center text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>;
  } else if (list.isError) {
    body = (
      <p className="p-8 text-center text-red-600" role="alert">
        {t("settings.catalogEditor.loadFailedWith", "Yuklashda xatolik: {{message}}", { message: list.error.message })}
      </p>
    );
  } else if (rows.length === 0) {
    body = (
      <div className="p-10 text-center">
        <p className="font-medium">{t("settings.catalogEditor.empty", "Bo‘sh")}</p>
        <p className="mt-1 text-sm text-muted-foreground">{t("settings.catalogEditor.emptyHint", "Birinchi yozuvni qo‘shing")}</p>
      </div>
    );
  } else {
    body = (
      <CatalogTable
        entity={entity}
        config={config}
        rows={rows}
        onEdit={(row) => setPanel({ kind: "edit", row })}
        onArchive={setToArchive}
        onRestore={(row) => restore.mutate(row)}
      />
    );
  }

  return (
    <section className="mx-auto flex max-w-5xl flex-col gap-4" data-testid="catalog-editor">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">{t(config.titleKey, config.title)}</h1>
          <p className="text-sm text-muted-foreground" data-testid="catalog-total">
            {t("settings.catalogEditor.total", "Jami: {{n}} yozuv", { n: items.length })}
            {list.isError && t("settings.catalogEditor.loadFailedSuffix", " • Yuklashda xatolik")}
          </p>
        </div>
        <Button onClick={() => setPanel({ kind: "new" })}>
          <Plus className="h-4 w-4" aria-hidden="true" />
          {t("settings.catalogEditor.add", "Qo‘shish")}
        </Button>
      </header>

      <div className="flex flex-wrap items-center gap-4">
        <div className="relative min-w-56 flex-1">
          <Search className="pointer-events-none absolute top-1/2 left-3 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden="true" />
          <input
            type="search"
            className={cn(FIELD_CLASS, "pl-9")}
            placeholder={t("settings.catalogEditor.search", "Qidirish…")}
            aria-label={t("settings.catalogEditor.searchLabel", "Qidirish")}
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            className="h-4 w-4 accent-primary"
            checked={includeArchived}
            onChange={(event) => setIncludeArchived(event.target.checked)}
          />
          {t("settings.catalogEditor.showArchived", "Arxivlanganlarni ko‘rsatish")}
        </label>
      </div>

      <Card className="overflow-x-auto">{body}</Card>

      {panel.kind !== "closed" && (
        <CatalogFormPanel
          key={panel.kind === "edit" ? `edit-${panel.row.id}` : "new"}
          entity={entity}
          config={config}
          client={client}
          row={panel.kind === "edit" ? panel.row : undefined}
          onClose={() => setPanel({ kind: "closed" })}
        />
      )}

      <ConfirmDialog
        open={toArchive !== null}
        onOpenChange={(open) => {
          if (!open) setToArchive(null);
        }}
        title={t("settings.catalogEditor.archiveTitle", "Arxivlash")}
        message={
          toArchive === null
            ? ""
            : t("settings.catalogEditor.archiveQuestion", "\"{{name}}\" arxivlansinmi?", { name: displayName(config, toArchive) })
        }
        confirmLabel={t("settings.catalogEditor.archive", "Arxiv")}
        cancelLabel={t("settings.catalogEditor.cancel", "Bekor qilish")}
        onConfirm={() => {
          if (toArchive !== null) archive.mutate(toArchive);
        }}
      />
    </section>
  );
}
