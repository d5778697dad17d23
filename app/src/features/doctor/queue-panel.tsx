import type { DoctorDashboard, DoctorQueueRow } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { Check, PhoneCall, UserCheck } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { QueueMove } from "./use-queue-moves";

/** A key cap shown on a button that has a keyboard shortcut. */
export function KeyCap({ children }: { children: string }) {
  return <kbd className="ml-1 rounded border border-current/30 px-1 font-mono text-[10px] leading-4 opacity-70">{children}</kbd>;
}

function QueueRowItem({ row, current, onAccept, busy }: { row: DoctorQueueRow; current: boolean; onAccept?: () => void; busy: boolean }) {
  const { t } = useTranslation();
  return (
    <li
      className={cn("flex items-center gap-2 rounded-md px-2 py-1.5 text-sm", current && "bg-primary/10 ring-1 ring-primary")}
      data-testid="doctor-queue-row"
      data-status={row.status}
      data-current={current ? "true" : undefined}
    >
      <span className="w-14 shrink-0 font-mono text-xs font-semibold">{row.ticket_no ?? "—"}</span>
      <span className="min-w-0 flex-1 truncate">{row.patient?.full_name ?? t("doctor.queue.unknownPatient", "Noma’lum")}</span>
      {onAccept && (
        <Button size="sm" variant="outline" disabled={busy} onClick={onAccept}>
          {t("doctor.queue.acceptRow", "Qabul")}
        </Button>
      )}
    </li>
  );
}

function QueueGroup({ title, testId, children, count }: { title: string; testId: string; count: number; children: React.ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-1" data-testid={testId}>
      <h3 className="flex items-center justify-between text-xs font-semibold uppercase tracking-wide text-muted-foreground">
        <span>{title}</span>
        <span data-testid={`${testId}-count`}>{count}</span>
      </h3>
      {count === 0 ? <p className="px-2 py-1 text-sm text-muted-foreground">{t("doctor.queue.empty", "Bo'sh")}</p> : <ul className="flex flex-col gap-0.5">{children}</ul>}
    </div>
  );
}

/** The left panel: the doctor's called and waiting patients and the three queue moves. */
export function QueuePanel({
  dashboard,
  current,
  doctorId,
  busy,
  onMove,
}: {
  dashboard: DoctorDashboard;
  current: DoctorQueueRow | null;
  doctorId: string;
  busy: boolean;
  onMove: (move: QueueMove) => void;
}) {
  const { t } = useTranslation();
  const { called, waiting } = dashboard.queue;
  return (
    <Card className="flex flex-col gap-4 p-4" data-testid="doctor-queue">
      <h2 className="font-semibold">{t("doctor.queue.title", "Navbat")}</h2>
      <div className="flex flex-col gap-2">
        <Button disabled={busy} onClick={() => onMove({ kind: "next", doctorId })}>
          <PhoneCall className="h-4 w-4" aria-hidden />
          {t("doctor.queue.next", "Keyingi bemor")}
          <KeyCap>N</KeyCap>
        </Button>
        <div className="grid grid-cols-2 gap-2 lg:grid-cols-1">
          <Button
            variant="outline"
            disabled={busy || current?.status !== "called"}
            onClick={() => current && onMove({ kind: "accept", id: current.id })}
          >
            <UserCheck className="h-4 w-4" aria-hidden />
            {t("doctor.queue.accept", "Qabul qilish")}
            <KeyCap>A</KeyCap>
          </Button>
          <Button
            variant="outline"
            disabled={busy || current?.status !== "serving"}
            onClick={() => current && onMove({ kind: "complete", id: current.id })}
          >
            <Check className="h-4 w-4" aria-hidden />
            {t("doctor.queue.complete", "Yakunlash")}
            <KeyCap>C</KeyCap>
          </Button>
        </div>
      </div>
      <QueueGroup title={t("doctor.queue.called", "Chaqirilgan")} testId="doctor-queue-called" count={called.length}>
        {called.map((row) => (
          <QueueRowItem
            key={row.id}
            row={row}
            current={row.id === current?.id}
            busy={busy}
            onAccept={row.id === current?.id ? undefined : () => onMove({ kind: "accept", id: row.id })}
          />
        ))}
      </QueueGroup>
      <QueueGroup title={t("doctor.queue.waiting", "Kutmoqda")} testId="doctor-queue-waiting" count={waiting.length}>
        {waiting.map((row) => (
          <QueueRowItem key={row.id} row={row} current={false} busy={busy} />
        ))}
      </QueueGroup>
    </Card>
  );
}
