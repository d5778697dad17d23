import type { PatientTimeline } from "@tulpor/api-client";
import { useTranslation } from "react-i18next";
import { yearMonthDayText } from "../../lib/uz-moment";

/** "Tashriflar": the patient's visits from the timeline, newest first as the server lists them. */
export function CardVisits({ timeline }: { timeline: PatientTimeline | undefined }) {
  const { t } = useTranslation();
  const visits = timeline?.appointments ?? [];
  if (visits.length === 0) return <p className="text-sm text-muted-foreground">{t("doctor.card.noVisits", "Tashrif yo'q")}</p>;
  return (
    <ul className="flex flex-col divide-y divide-border" data-testid="card-visit-list">
      {visits.map((visit) => (
        <li key={visit.id} className="flex items-center gap-2 py-1.5 text-sm" data-testid="card-visit">
          <span className="w-28 shrink-0 text-xs text-muted-foreground">{yearMonthDayText(visit.scheduled_at)}</span>
          <span className="min-w-0 flex-1 truncate">{visit.service_name_snapshot ?? "—"}</span>
          <span className="shrink-0 rounded-full bg-muted px-2 py-0.5 text-xs">{visit.status}</span>
        </li>
      ))}
    </ul>
  );
}
