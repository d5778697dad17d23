import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Button, Card, cn } from "@tulpor/ui-web";
import { RefreshCw } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { api } from "../../lib/api";
import { dateTimeText } from "../../lib/uz-moment";
import { AmountCell, ItemsCell, dash } from "./feed-row-cells";
import { PresetButtons, SearchField, SourceSelect, StatusSelect } from "./journal-filters";
import { entryPath } from "./journal-entry-link";
import { JOURNAL_KEY, RECEPTION_LIVE_TABLES, SUMMARY_POLL_MS } from "./journal-keys";
import { RECEPTION_SOURCE_FILTERS, filterByStatus, type SourceFilter, type StatusFilter } from "./journal-labels";
import { SourcePill } from "./source-pill";
import { sourceMeta } from "./source-meta";
import { StatusPill } from "./status-pill";
import { SummaryFigures } from "./summary-figures";
import { useJournalFeed } from "./use-journal-feed";
import { usePeriod } from "./use-period";
import { useSourceMeta } from "./use-source-meta";

export const RECEPTION_FEED_LIMIT = 200;

/** The compact journal under the reception desk: today's money at a glance, live. */
export function ReceptionJournal() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const period = usePeriod();
  const meta = useSourceMeta();
  const [source, setSource] = useState<SourceFilter>("all");
  const [status, setStatus] = useState<StatusFilter>("all");
  const [search, setSearch] = useState("");

  const summary = useQuery({
    queryKey: [...JOURNAL_KEY, "summary", period.bounds],
    queryFn: () => api.journal.summary({ from: period.bounds.from, to: period.bounds.to }),
    refetchInterval: SUMMARY_POLL_MS,
  });
  const { feed, rows } = useJournalFeed(
    { ...period.bounds, source, search, amount: 0, limit: RECEPTION_FEED_LIMIT },
    "reception-journal-live",
    RECEPTION_LIVE_TABLES,
  );
  const shown = useMemo(() => filterByStatus(rows, status), [rows, status]);

  return (
    <Card className="flex flex-col gap-3 p-4" data-testid="reception-journal">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">{t("journal.compactTitle", "Jurnal")}</h2>
        <div className="flex items-center gap-2">
          <PresetButtons preset={period.preset} onPreset={period.choosePreset} />
          <Button
            variant="outline"
            size="icon"
            aria-label={t("journal.refresh", "Yangilash")}
            title={t("journal.refresh", "Yangilash")}
            onClick={() => void queryClient.invalidateQueries({ queryKey: JOURNAL_KEY })}
          >
            <RefreshCw className="h-4 w-4" aria-hidden />
          </Button>
        </div>
      </div>
      <SummaryFigures summary={summary.data} />
      <div className="flex flex-wrap items-center gap-2">
        <SourceSelect value={source} options={RECEPTION_SOURCE_FILTERS} onChange={setSource} />
        <StatusSelect value={status} onChange={setStatus} />
        <SearchField value={search} onChange={setSearch} placeholder={t("journal.filters.compactSearch", "Bemor, tel, shifokor...")} />
      </div>
      <div className="max-h-[480px] overflow-auto rounded-md border border-border">
        {feed.isPending ? (
          <p className="p-4 text-sm text-muted-foreground" role="status">{t("app.loading", "Yuklanmoqda…")}</p>
        ) : shown.length === 0 ? (
          <div className="flex flex-col items-center gap-1 p-8 text-center">
            <p className="font-medium">{t("journal.empty", "Yozuvlar topilmadi")}</p>
            <p className="text-sm text-muted-foreground">{t("journal.compactEmptyHint", "Bugun hali yozuv yo'q")}</p>
          </div>
        ) : (
          <table className="w-full text-sm">
            <thead className="sticky top-0 bg-muted text-left text-xs text-muted-foreground">
              <tr>
                <th className="px-2 py-2 font-medium">{t("journal.col.when", "Sana/Vaqt")}</th>
                <th className="px-2 py-2 font-medium">{t("journal.col.source", "Bo'lim")}</th>
                <th className="px-2 py-2 font-medium">{t("journal.col.patient", "Bemor")}</th>
                <th className="px-2 py-2 font-medium">{t("journal.col.items", "Xizmat turi")}</th>
                <th className="px-2 py-2 font-medium">{t("journal.col.doctor", "Shifokor")}</th>
                <th className="px-2 py-2 font-medium">{t("journal.col.cashier", "Kassir")}</th>
                <th className="px-2 py-2 text-right font-medium">{t("journal.col.amount", "Summa")}</th>
                <th className="px-2 py-2 font-medium">{t("journal.col.status", "Holat")}</th>
                <th className="px-2 py-2" />
              </tr>
            </thead>
            <tbody>
              {shown.map((entry) => (
                <tr
                  key={entry.id}
                  data-testid="journal-row"
                  data-ref-id={entry.ref_id}
                  className={cn("border-t border-border", entry.is_void && "text-muted-foreground line-through")}
                >
                  <td className="whitespace-nowrap px-2 py-1.5 tabular-nums">{dateTimeText(entry.occurred_at)}</td>
                  <td className="px-2 py-1.5"><SourcePill meta={sourceMeta(meta, entry.source)} /></td>
                  <td className="px-2 py-1.5">
                    <span className="block font-medium">{dash(entry.patient_name)}</span>
                    {entry.patient_phone && <span className="block text-xs text-muted-foreground">{entry.patient_phone}</span>}
                  </td>
                  <td className="px-2 py-1.5"><ItemsCell entry={entry} /></td>
                  <td className="px-2 py-1.5">{dash(entry.doctor_name)}</td>
                  <td className="px-2 py-1.5">{dash(entry.cashier_name)}</td>
                  <td className="px-2 py-1.5 text-right"><AmountCell entry={entry} /></td>
                  <td className="px-2 py-1.5"><StatusPill status={entry.status} /></td>
                  <td className="px-2 py-1.5">
                    <Button size="sm" variant="ghost" onClick={() => void navigate(entryPath(entry), { state: { entry } })}>
                      {t("journal.detail", "Batafsil")}
                    </Button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
    </Card>
  );
}
