import { useQuery } from "@tanstack/react-query";
import { Card } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useEffect, useMemo, useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { EmptyState } from "../../components/empty-state";
import { api } from "../../lib/api";
import { dayText } from "../../lib/uz-moment";
import type { FeedEntry, JournalSummary } from "./feed-types";
import { FeedTable } from "./feed-table";
import { AmountFilterField, DateRangeFields, PresetButtons, SearchField, SourceSelect, StatusSelect } from "./journal-filters";
import { entryPath } from "./journal-entry-link";
import { JOURNAL_KEY, JOURNAL_LIVE_TABLES, SUMMARY_POLL_MS } from "./journal-keys";
import { SOURCE_FILTERS, filterByStatus, type SourceFilter, type StatusFilter } from "./journal-labels";
import { amountFilterValue, signedAmountText } from "./money-display";
import { SummaryFigures } from "./summary-figures";
import { useJournalFeed } from "./use-journal-feed";
import type { usePeriod } from "./use-period";
import type { SourcePresentation } from "./source-meta";

export const FULL_FEED_LIMIT = 300;

export interface FinanceViewProps {
  period: ReturnType<typeof usePeriod>;
  meta: ReadonlyMap<string, SourcePresentation>;
  /** Filled with the rows read so far (before the status filter), for the CSV. */
  readRowsRef: RefObject<readonly FeedEntry[]>;
}

function ClosingStrip({ shown, period, summary }: { shown: number; period: ReturnType<typeof usePeriod>["period"]; summary: JournalSummary | undefined }) {
  const { t } = useTranslation();
  const cell = (label: string, value: string) => (
    <div className="flex flex-col">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="font-semibold tabular-nums">{value}</span>
    </div>
  );
  return (
    <Card className="flex flex-wrap gap-6 p-3" data-testid="journal-closing">
      {cell(t("journal.closing.rows", "Yozuvlar"), formatUzs(shown))}
      {cell(t("journal.closing.period", "Davr"), `${dayText(period.fromDay)} — ${dayText(period.toDay)}`)}
      {cell(t("journal.closing.revenue", "Tushum"), signedAmountText(summary?.revenue ?? 0))}
      {cell(t("journal.closing.pharmacyDebt", "Dorixona qarzi"), signedAmountText(summary?.pharmacy_debt_window ?? 0))}
      {cell(t("journal.closing.profit", "Sof foyda"), signedAmountText(summary?.profit ?? 0))}
    </Card>
  );
}

/** The money view of the full journal: figures, filters, the live feed and the closing strip. */
export function FinanceView({ period, meta, readRowsRef }: FinanceViewProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [source, setSource] = useState<SourceFilter>("all");
  const [status, setStatus] = useState<StatusFilter>("all");
  const [search, setSearch] = useState("");
  const [amount, setAmount] = useState("");

  const summary = useQuery({
    queryKey: [...JOURNAL_KEY, "summary", period.bounds],
    queryFn: () => api.journal.summary({ from: period.bounds.from, to: period.bounds.to }),
    refetchInterval: SUMMARY_POLL_MS,
  });
  const { feed, rows } = useJournalFeed(
    { ...period.bounds, source, search, amount: amountFilterValue(amount), limit: FULL_FEED_LIMIT },
    "journal-live",
    JOURNAL_LIVE_TABLES,
  );
  const shown = useMemo(() => filterByStatus(rows, status), [rows, status]);
  // The CSV takes what was read, before the status filter.
  useEffect(() => {
    readRowsRef.current = rows;
  }, [readRowsRef, rows]);

  return (
    <div className="flex flex-col gap-4">
      <SummaryFigures summary={summary.data} />
      <div className="flex flex-wrap items-center gap-2">
        <PresetButtons preset={period.preset} onPreset={period.choosePreset} />
        <DateRangeFields fromDay={period.period.fromDay} toDay={period.period.toDay} onChange={period.chooseRange} />
        <SourceSelect value={source} options={SOURCE_FILTERS} onChange={setSource} />
        <StatusSelect value={status} onChange={setStatus} />
        <SearchField value={search} onChange={setSearch} placeholder={t("journal.filters.search", "Bemor, tel, kasallik, shifokor, izoh...")} />
        <AmountFilterField digits={amount} onChange={setAmount} />
      </div>
      {feed.isPending ? (
        <p className="text-sm text-muted-foreground" role="status">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : feed.isError ? (
        <EmptyState title={t("journal.readFailed", "Jurnalni o'qib bo'lmadi")} hint={feed.error.message} />
      ) : shown.length === 0 ? (
        <EmptyState title={t("journal.empty", "Yozuvlar topilmadi")} hint={t("journal.emptyHint", "Filtr yoki sanani o'zgartirib ko'ring")} />
      ) : (
        <FeedTable
          rows={shown}
          meta={meta}
          onOpen={(entry) => void navigate(entryPath(entry), { state: { entry } })}
          hasMore={feed.hasNextPage}
          loadingMore={feed.isFetchingNextPage}
          onLoadMore={() => void feed.fetchNextPage()}
        />
      )}
      <ClosingStrip shown={shown.length} period={period.period} summary={summary.data} />
    </div>
  );
}
