import { cn } from "@tulpor/ui-web";
import { Bell, CheckCircle2, Clock, Stethoscope, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { columnCountText, type BoardStatus } from "./queue-board";

interface ColumnLook {
  icon: LucideIcon;
  /** Classes of the mark and the count. */
  tone: string;
  labelKey: string;
  label: string;
}

const COLUMN_LOOKS: Record<BoardStatus, ColumnLook> = {
  waiting: { icon: Clock, tone: "text-amber-600 dark:text-amber-400", labelKey: "queue.status.waiting", label: "Kutmoqda" },
  called: { icon: Bell, tone: "text-primary", labelKey: "queue.status.called", label: "Chaqirildi" },
  serving: { icon: Stethoscope, tone: "text-emerald-600 dark:text-emerald-400", labelKey: "queue.status.serving", label: "Qabulda" },
  served: { icon: CheckCircle2, tone: "text-muted-foreground", labelKey: "queue.status.served", label: "Yakunlangan" },
};

export interface QueueColumnProps {
  status: BoardStatus;
  /** The number of cards; absent while the first read runs. */
  count?: number;
  children?: ReactNode;
}

/** One state's column of the board: its mark, label and count over its cards. */
export function QueueColumn({ status, count, children }: QueueColumnProps) {
  const { t } = useTranslation();
  const look = COLUMN_LOOKS[status];
  const Icon = look.icon;
  const label = t(look.labelKey, look.label);
  return (
    <section className="flex min-w-0 flex-col gap-3 rounded-xl bg-muted/40 p-3" aria-label={label} data-testid={`queue-column-${status}`}>
      <header className="flex items-center justify-between gap-2">
        <h2 className="flex items-center gap-2 font-semibold">
          <Icon className={cn("h-4 w-4", look.tone)} aria-hidden />
          {label}
        </h2>
        {count !== undefined && (
          <span className={cn("text-sm font-semibold", look.tone)} data-testid="queue-column-count">
            {columnCountText(count)}
          </span>
        )}
      </header>
      {children}
    </section>
  );
}

/** The four columns' frames while the first read runs. */
export function QueueColumnPlaceholders({ statuses }: { statuses: readonly BoardStatus[] }) {
  return (
    <>
      {statuses.map((status) => (
        <QueueColumn key={status} status={status}>
          <div className="h-24 animate-pulse rounded-lg bg-muted" aria-hidden />
          <div className="h-24 animate-pulse rounded-lg bg-muted" aria-hidden />
        </QueueColumn>
      ))}
    </>
  );
}
