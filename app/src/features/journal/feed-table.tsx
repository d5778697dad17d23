import { useVirtualizer } from "@tanstack/react-virtual";
import { Button, cn } from "@tulpor/ui-web";
import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { dateTimeText } from "../../lib/uz-moment";
import { AmountCell, ItemsCell, MethodText, dash } from "./feed-row-cells";
import type { FeedEntry } from "./feed-types";
import { SourcePill } from "./source-pill";
import { sourceMeta, type SourcePresentation } from "./source-meta";
import { StatusPill } from "./status-pill";

const GRID =
  "grid grid-cols-[8.5rem_8rem_minmax(8rem,1.2fr)_8rem_minmax(8rem,1.2fr)_minmax(8rem,1fr)_7rem_7rem_6rem_8rem_7rem_7rem] items-center gap-2";
const ROW_ESTIMATE_PX = 52;

export interface FeedTableProps {
  rows: readonly FeedEntry[];
  meta: ReadonlyMap<string, SourcePresentation>;
  onOpen: (entry: FeedEntry) => void;
  hasMore: boolean;
  loadingMore: boolean;
  onLoadMore: () => void;
}

/**
 * The full journal's table. Only the rows in view are in the page (long periods hold thousands);
 * the next page is read when the last rows come into view, or with the button under the table.
 */
export function FeedTable({ rows, meta, onOpen, hasMore, loadingMore, onLoadMore }: FeedTableProps) {
  const { t } = useTranslation();
  const scroller = useRef<HTMLDivElement>(null);
  // The virtualizer hands out functions that React's compiler must not memoise.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_ESTIMATE_PX,
    overscan: 8,
  });
  const items = virtualizer.getVirtualItems();
  const lastShown = items.at(-1)?.index ?? -1;

  useEffect(() => {
    if (hasMore && !loadingMore && rows.length > 0 && lastShown >= rows.length - 5) onLoadMore();
  }, [hasMore, loadingMore, lastShown, rows.length, onLoadMore]);

  return (
    <div className="overflow-x-auto rounded-lg border border-border bg-card" role="table" aria-label={t("journal.title", "Yagona jurnal")}>
      <div className="min-w-[86rem]">
        <div className={cn(GRID, "border-b border-border bg-muted/50 px-3 py-2 text-xs font-medium text-muted-foreground")} role="row">
          <span role="columnheader">{t("journal.col.when", "Sana/Vaqt")}</span>
          <span role="columnheader">{t("journal.col.source", "Bo'lim")}</span>
          <span role="columnheader">{t("journal.col.patient", "Bemor")}</span>
          <span role="columnheader">{t("journal.col.phone", "Telefon")}</span>
          <span role="columnheader">{t("journal.col.diagnosis", "Kasallik/Izoh")}</span>
          <span role="columnheader">{t("journal.col.items", "Xizmat turi")}</span>
          <span role="columnheader">{t("journal.col.doctor", "Shifokor")}</span>
          <span role="columnheader">{t("journal.col.cashier", "Kassir")}</span>
          <span role="columnheader">{t("journal.col.method", "To'lov")}</span>
          <span role="columnheader" className="text-right">{t("journal.col.amount", "Summa")}</span>
          <span role="columnheader">{t("journal.col.status", "Holat")}</span>
          <span role="columnheader">{t("journal.col.actions", "Amallar")}</span>
        </div>
        <div ref={scroller} className="max-h-[65vh] overflow-y-auto" data-testid="journal-feed">
          <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
            {items.map((item) => {
              const entry = rows[item.index];
              if (!entry) return null;
              return (
                <div
                  key={entry.id}
                  ref={virtualizer.measureElement}
                  data-index={item.index}
                  data-testid="journal-row"
                  data-ref-id={entry.ref_id}
                  role="row"
                  className={cn(GRID, "absolute left-0 top-0 w-full border-b border-border px-3 py-2 text-sm", entry.is_void && "text-muted-foreground line-through")}
                  style={{ transform: `translateY(${item.start}px)` }}
                >
                  <span role="cell" className="tabular-nums">{dateTimeText(entry.occurred_at)}</span>
                  <span role="cell"><SourcePill meta={sourceMeta(meta, entry.source)} /></span>
                  <span role="cell" className="truncate font-medium">{dash(entry.patient_name)}</span>
                  <span role="cell" className="truncate tabular-nums">{dash(entry.patient_phone)}</span>
                  <span role="cell" className="min-w-0">
                    <span className="block truncate">{dash(entry.diagnosis ?? entry.description)}</span>
                    {entry.note && <span className="mt-0.5 block truncate rounded bg-muted px-1 text-xs">{entry.note}</span>}
                  </span>
                  <span role="cell" className="truncate"><ItemsCell entry={entry} /></span>
                  <span role="cell" className="truncate">{dash(entry.doctor_name)}</span>
                  <span role="cell" className="truncate">{dash(entry.cashier_name)}</span>
                  <span role="cell" className="truncate"><MethodText method={entry.payment_method} /></span>
                  <span role="cell" className="text-right"><AmountCell entry={entry} /></span>
                  <span role="cell" className="flex flex-col items-start gap-0.5 no-underline">
                    <StatusPill status={entry.status} />
                    {entry.is_void && <span className="text-xs text-red-600">{t("journal.voided", "Bekor qilingan")}</span>}
                  </span>
                  <span role="cell">
                    <Button size="sm" variant="outline" onClick={() => onOpen(entry)}>
                      {t("journal.openDetail", "Batafsil ko'rish")}
                    </Button>
                  </span>
                </div>
              );
            })}
          </div>
        </div>
        {hasMore && (
          <div className="flex justify-center border-t border-border p-2">
            <Button size="sm" variant="ghost" disabled={loadingMore} onClick={onLoadMore}>
              {loadingMore ? t("app.loading", "Yuklanmoqda…") : t("journal.loadMore", "Ko'proq yuklash")}
            </Button>
          </div>
        )}
      </div>
    </div>
  );
}
