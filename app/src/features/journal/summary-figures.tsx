import { Card, cn } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import type { JournalSummary } from "./feed-types";
import { signedAmountText } from "./money-display";

function Figure({ label, amount, className, unit }: { label: string; amount: number | undefined; className?: string; unit: string }) {
  return (
    <Card className="flex flex-col gap-1 p-3">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className={cn("text-lg font-semibold tabular-nums", className)}>{`${signedAmountText(amount ?? 0)} ${unit}`}</span>
    </Card>
  );
}

/** Revenue, expenses, refunds and net profit of the period, as the server computed them. */
export function SummaryFigures({ summary }: { summary: JournalSummary | undefined }) {
  const { t } = useTranslation();
  const unit = "UZS";
  const profit = summary?.profit ?? 0;
  return (
    <div className="grid grid-cols-2 gap-3 md:grid-cols-4" data-testid="journal-figures">
      <Figure label={t("journal.figures.revenue", "Tushum")} amount={summary?.revenue} unit={unit} />
      <Figure label={t("journal.figures.expenses", "Rasxot")} amount={summary?.expenses} unit={unit} />
      <Figure label={t("journal.figures.refunds", "Qaytarish")} amount={summary?.refunds} unit={unit} />
      <Figure
        label={t("journal.figures.profit", "Sof foyda")}
        amount={summary?.profit}
        unit={unit}
        className={profit >= 0 ? "text-emerald-700 dark:text-emerald-400" : "text-red-600 dark:text-red-400"}
      />
    </div>
  );
}
