import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { AppointmentRequest } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { CalendarDays, Clock, FileText } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { api } from "../../lib/api";
import { monthDayTimeText } from "../../lib/uz-moment";
import { TABS, countByStatus, edgeOf, type TabStatus } from "./request-logic";
import { RespondDialog } from "./respond-dialog";

const KEY = ["appointment-requests"] as const;
export const TAB_POLL_MS = 30_000;
export const COUNT_POLL_MS = 60_000;

function RequestCard({ request, onAnswer }: { request: AppointmentRequest; onAnswer: (action: "confirm" | "reject") => void }) {
  const { t } = useTranslation();
  const hasBox = request.preferred_note || request.preferred_at || request.reason;
  return (
    <Card className={cn("flex flex-col gap-2 border-l-4 p-4", edgeOf(request.status))} data-testid="request-card">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-semibold">{request.patient_name_snapshot}</span>
        <span className="rounded-full bg-muted px-2 py-0.5 text-xs">{request.status}</span>
      </div>
      <a href={`tel:${request.patient_phone_snapshot}`} className="text-sm text-primary hover:underline">{request.patient_phone_snapshot}</a>
      {request.doctor_name && <span className="text-sm">{t("appointmentRequests.doctor", "Dr. {{name}}", { name: request.doctor_name })}</span>}
      <span className="text-xs text-muted-foreground">{monthDayTimeText(request.created_at)}</span>
      {hasBox && (
        <div className="flex flex-col gap-1 rounded-md bg-muted p-2 text-sm">
          {request.preferred_note && (
            <span className="flex items-center gap-1.5"><Clock className="h-4 w-4" aria-hidden />{t("appointmentRequests.preferredNote", "Qulay vaqt: {{note}}", { note: request.preferred_note })}</span>
          )}
          {request.preferred_at && (
            <span className="flex items-center gap-1.5"><CalendarDays className="h-4 w-4" aria-hidden />{t("appointmentRequests.preferredAt", "So'ralgan: {{when}}", { when: monthDayTimeText(request.preferred_at) })}</span>
          )}
          {request.reason && <span className="flex items-center gap-1.5"><FileText className="h-4 w-4" aria-hidden />{request.reason}</span>}
        </div>
      )}
      {request.scheduled_at && <span className="text-sm">{t("appointmentRequests.scheduled", "Belgilangan: {{when}}", { when: monthDayTimeText(request.scheduled_at) })}</span>}
      {request.response_note && <span className="text-sm">{t("appointmentRequests.answer", "Javob: {{note}}", { note: request.response_note })}</span>}
      {request.status === "pending" && (
        <div className="flex gap-2">
          <Button size="sm" onClick={() => onAnswer("confirm")}>{t("appointmentRequests.confirm", "Tasdiqlash")}</Button>
          <Button size="sm" variant="outline" onClick={() => onAnswer("reject")}>{t("appointmentRequests.reject", "Rad etish")}</Button>
        </div>
      )}
    </Card>
  );
}

/** "Navbat so'rovlari": online requests of patients, confirmed or rejected by the front desk. */
export function AppointmentRequestsPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [tab, setTab] = useState<TabStatus>("pending");
  const [answering, setAnswering] = useState<{ request: AppointmentRequest; action: "confirm" | "reject" } | null>(null);
  const list = useQuery({ queryKey: [...KEY, tab], queryFn: () => api.clinicAppointments.list(tab), refetchInterval: TAB_POLL_MS });
  const all = useQuery({ queryKey: [...KEY, "all"], queryFn: () => api.clinicAppointments.list(), refetchInterval: COUNT_POLL_MS });
  const counts = useMemo(() => countByStatus(all.data ?? []), [all.data]);

  return (
    <section className="mx-auto flex max-w-4xl flex-col gap-4 p-4 md:p-6">
      <header>
        <h1 className="text-2xl font-semibold">{t("appointmentRequests.title", "Navbat so'rovlari")}</h1>
        <p className="text-sm text-muted-foreground">{t("appointmentRequests.subtitle", "Bemorlardan online kelgan navbat so'rovlari — tasdiqlash yoki rad etish")}</p>
      </header>
      <div className="flex flex-wrap gap-1 border-b border-border" role="tablist">
        {TABS.map((item) => {
          const count = counts[item.status] ?? 0;
          return (
            <button
              key={item.status}
              type="button"
              role="tab"
              aria-selected={tab === item.status}
              onClick={() => setTab(item.status)}
              className={cn("-mb-px flex items-center gap-1.5 border-b-2 px-3 py-2 text-sm", tab === item.status ? "border-primary font-medium" : "border-transparent text-muted-foreground")}
            >
              {t(item.labelKey, item.label)}
              {count > 0 && <span className="rounded-full bg-primary/10 px-1.5 text-xs text-primary tabular-nums" data-testid={`count-${item.status}`}>{count}</span>}
            </button>
          );
        })}
      </div>
      {list.isPending ? (
        <p className="text-sm text-muted-foreground" role="status">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : list.isError ? (
        <EmptyState title={t("appointmentRequests.readFailed", "So'rovlarni o'qib bo'lmadi")} hint={list.error.message} />
      ) : list.data.length === 0 ? (
        <EmptyState title={t("appointmentRequests.empty", "So'rov yo'q")} hint={t("appointmentRequests.emptyText", "Bu holatdagi so'rovlar mavjud emas")} />
      ) : (
        <div className="flex flex-col gap-3">
          {list.data.map((request) => (
            <RequestCard key={request.id} request={request} onAnswer={(action) => setAnswering({ request, action })} />
          ))}
        </div>
      )}
      {answering && (
        <RespondDialog
          request={answering.request}
          action={answering.action}
          onClose={() => setAnswering(null)}
          onDone={() => {
            setAnswering(null);
            void queryClient.invalidateQueries({ queryKey: KEY });
          }}
        />
      )}
    </section>
  );
}
