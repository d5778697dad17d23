import { useQuery } from "@tanstack/react-query";
import type { ShiftSchedule } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { Users } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { ScheduleAssignmentsDialog } from "./schedule-assignments-dialog";
import { ScheduleFormDialog } from "./schedule-form-dialog";
import { api } from "../../lib/api";
import { scheduleName, scheduleWindow } from "./schedule-text";
import { SCHEDULE_WEEKDAYS } from "./weekdays";
import { EditRowButton, RemoveRowButton, ShiftSettingsPage, useRowRemoval } from "./shift-settings-page";

type ScheduleDialog = { kind: "new" } | { kind: "edit" | "assign"; schedule: ShiftSchedule } | null;

/** Shift schedules: the time windows of the desk's shifts and the operators of each. */
export function SettingsShiftSchedulesPage() {
  const { t } = useTranslation();
  const [dialog, setDialog] = useState<ScheduleDialog>(null);
  const schedules = useQuery({ queryKey: ["shift-schedules", "list"], queryFn: () => api.shiftSchedules.list() });
  const archive = useRowRemoval((id) => api.shiftSchedules.archive(id), t("settings.schedules.archived", "Arxivlandi"), [
    "shift-schedules",
  ]);
  const rows = schedules.data ?? [];

  return (
    <ShiftSettingsPage
      testId="shift-schedules-page"
      title={t("settings.schedules.title", "Smena jadvallari")}
      description={t(
        "settings.schedules.description",
        "Smena vaqt oynalarini aniqlang va navbatchilarni biriktiring. Smenani ochganda shu jadvaldagi operatorlar tanlanadi.",
      )}
      addLabel={t("settings.schedules.add", "Jadval qo‘shish")}
      onAdd={() => setDialog({ kind: "new" })}
      pending={schedules.isPending}
      isEmpty={rows.length === 0}
      emptyState={
        <EmptyState
          title={t("settings.schedules.emptyTitle", "Jadvallar yo‘q")}
          hint={t(
            "settings.schedules.emptyHint",
            "Masalan: Ertalabki (08:00-14:00), Kechki (14:00-20:00), Tungi (20:00-08:00)",
          )}
          action={
            <Button size="sm" onClick={() => setDialog({ kind: "new" })}>
              {t("settings.schedules.createFirst", "Birinchi jadvalni yaratish")}
            </Button>
          }
        />
      }
      dialog={
        <>
          {dialog?.kind === "new" && <ScheduleFormDialog onClose={() => setDialog(null)} />}
          {dialog?.kind === "edit" && <ScheduleFormDialog schedule={dialog.schedule} onClose={() => setDialog(null)} />}
          {dialog?.kind === "assign" && <ScheduleAssignmentsDialog schedule={dialog.schedule} onClose={() => setDialog(null)} />}
        </>
      }
    >
        <div className="grid gap-3 md:grid-cols-2">
          {rows.map((schedule) => (
            <Card key={schedule.id} className="flex overflow-hidden" data-testid="schedule-card">
              <span className="w-1.5 shrink-0" style={{ backgroundColor: schedule.color ?? "#64748b" }} aria-hidden />
              <div className="flex flex-1 flex-col gap-2 p-4">
                <div className="flex items-center gap-2">
                  <h2 className="font-semibold">{scheduleName(schedule.name_i18n)}</h2>
                  {schedule.code && <span className="rounded bg-muted px-1.5 py-0.5 text-xs font-medium">{schedule.code}</span>}
                </div>
                <p className="text-sm text-muted-foreground">{scheduleWindow(schedule.start_time, schedule.end_time)}</p>
                <div className="flex flex-wrap gap-1">
                  {SCHEDULE_WEEKDAYS.map(({ day, labelKey, label }) => {
                    const on = schedule.days_of_week.includes(day);
                    return (
                      <span
                        key={day}
                        className={cn(
                          "rounded-full px-2 py-0.5 text-xs",
                          on ? "bg-primary/15 font-medium text-primary" : "text-muted-foreground line-through",
                        )}
                      >
                        {t(labelKey, label)}
                      </span>
                    );
                  })}
                </div>
                <div className="flex gap-1">
                  <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "assign", schedule })}>
                    <Users className="h-4 w-4" aria-hidden />
                    {t("settings.schedules.operators", "Navbatchilar")}
                  </Button>
                  <EditRowButton onClick={() => setDialog({ kind: "edit", schedule })} />
                  <RemoveRowButton
                    className="ml-auto text-red-600"
                    label={t("settings.operators.archive", "Arxivlash")}
                    disabled={archive.isPending}
                    onClick={() => archive.mutate(schedule.id)}
                  />
                </div>
              </div>
            </Card>
          ))}
        </div>
    </ShiftSettingsPage>
  );
}
