import { Button, cn } from "@tulpor/ui-web";
import { Download, RefreshCw } from "lucide-react";
import { useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { downloadCsv } from "../../lib/csv";
import { useAuth } from "../../providers/auth-context";
import { ActivityView } from "./activity-view";
import type { FeedEntry } from "./feed-types";
import { FinanceView } from "./finance-view";
import { journalCsvFileName, journalCsvRows } from "./journal-csv";
import { JOURNAL_KEY } from "./journal-keys";
import { sourceMeta } from "./source-meta";
import { usePeriod } from "./use-period";
import { useSourceMeta } from "./use-source-meta";

type View = "finance" | "activity";

/** "Yagona jurnal": every movement of money and every staff action of the clinic, live. */
export function JournalPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  // The money view reads the cash desk's figures; a member who only reads the activity log (a
  // doctor) gets that view alone.
  const seesMoney = useAuth().can("cashier.view");
  const [chosen, setView] = useState<View>("finance");
  const view: View = seesMoney ? chosen : "activity";
  const period = usePeriod();
  const meta = useSourceMeta(seesMoney);
  const readRowsRef = useRef<readonly FeedEntry[]>([]);

  const exportCsv = () => {
    const label = (source: string) => sourceMeta(meta, source).label ?? t("journal.otherSource", "Boshqa");
    downloadCsv(journalCsvFileName(new Date()), journalCsvRows(readRowsRef.current, label, t));
    toast.success(t("journal.csvDone", "{{count}} ta yozuv eksport qilindi", { count: readRowsRef.current.length }));
  };

  const viewButton = (value: View, label: string) => (
    <button
      type="button"
      aria-pressed={view === value}
      onClick={() => setView(value)}
      className={cn("rounded px-3 py-1 text-sm", view === value ? "bg-primary text-primary-foreground" : "hover:bg-muted")}
    >
      {label}
    </button>
  );

  return (
    <section className="mx-auto flex max-w-[110rem] flex-col gap-4 p-4 md:p-6">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">{t("journal.title", "Yagona jurnal")}</h1>
          <p className="text-sm text-muted-foreground">{t("journal.subtitle", "Kassa, dorixona, statsionar va qabulxona — barcha hodisalar real-vaqt")}</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          {seesMoney && (
            <div className="inline-flex rounded-md border border-border p-0.5" role="group">
              {viewButton("finance", t("journal.viewFinance", "Moliya"))}
              {viewButton("activity", t("journal.viewActivity", "Faoliyat"))}
            </div>
          )}
          <Button variant="outline" size="sm" onClick={() => void queryClient.invalidateQueries({ queryKey: JOURNAL_KEY })}>
            <RefreshCw className="h-4 w-4" aria-hidden />
            {t("journal.refresh", "Yangilash")}
          </Button>
          {view === "finance" && (
            <Button variant="outline" size="sm" onClick={exportCsv}>
              <Download className="h-4 w-4" aria-hidden />
              {"CSV"}
            </Button>
          )}
        </div>
      </header>
      {view === "finance" ? <FinanceView period={period} meta={meta} readRowsRef={readRowsRef} /> : <ActivityView />}
    </section>
  );
}
