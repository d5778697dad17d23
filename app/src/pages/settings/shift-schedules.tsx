import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { ShiftSchedule } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { Pencil, Plus, Trash2, Users } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { EmptyState } from "../../components/empty-state";
import { ScheduleAssignmentsDialog } from "../../components/shift-settings/schedule-assignments-dialog";
import { ScheduleFormDialog } from "../../components/shift-settings/schedule-form-dialog";
import { api } from "../../lib/api";
import { scheduleName, scheduleWindow } from "../../lib/shifts/schedule-text";
import { SCHEDULE_WEEKDAYS } from "../../lib/shifts/weekdays";
import { toastError } from "../../lib/toast-error";

type ScheduleDialog = { kind: "new" } | { kind: "edit" | "assign"; schedule: ShiftSchedule } | null;

/** Shift schedules: the time windows of the desk's shifts and the operators of each. */
export function SettingsShiftSchedulesPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [dialog, setDialog] = useState<ScheduleDialog>(null);
  const schedules = useQuery({ queryKey: ["shift-schedules", "list"], queryFn: () => api.shiftSchedules.list() });
  const archive = useMutation({
    mutationFn: (id: string) => api.shiftSchedules.archive(id),
    onSuccess: async () => {
      toast.success(t("settings.schedules.archived", "Arxivlandi"));
      await queryClient.invalidateQueries({ queryKey: ["shift-schedules"] });
    },
    onError: (error) => toastError(error),
  });
  const rows = schedules.data ?? [];

  return (
    <section className="flex max-w-5xl flex-1 flex-col gap-4" data-testid="shift-schedules-page">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">{t("settings.schedules.title", "Smena jadvallari")}</h1>
          <p className="text-sm text-muted-foreground">
            {t(
              "settings.schedules.description",
              "Smena vaqt oynalarini aniqlang va navbatchilarni biriktiring. Smenani ochganda shu jadvaldagi operatorlar tanlanadi.",
            )}
          </p>
        </div>
        <Button onClick={() => setDialog({ kind: "new" })}>
          <Plus className="h-4 w-4" aria-hidden />
          {t("settings.schedules.add", "Jadval qo‘shish")}
        </Button>
      </header>

      {schedules.isPending ? (
        <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : rows.length === 0 ? (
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
      ) : (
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
                  {SCHEDULE_WEEKDAYS.map(({ day, label }) => {
                    const on = schedule.days_of_week.includes(day);
                    return (
                      <span
                        key={day}
                        className={cn(
                          "rounded-full px-2 py-0.5 text-xs",
                          on ? "bg-primary/15 font-medium text-primary" : "text-muted-foreground line-through",
                        )}
                      >
                        {t(`settings.schedules.weekday${day}`, label)}
                      </span>
                    );
                  })}
                </div>
                <div className="flex gap-1">
                  <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "assign", schedule })}>
                    <Users className="h-4 w-4" aria-hidden />
                    {t("settings.schedules.operators", "Navbatchilar")}
                  </Button>
                  <Button size="sm" variant="ghost" onClick={() => setDialog({ kind: "edit", schedule })}>
                    <Pencil className="h-4 w-4" aria-hidden />
                    {t("settings.operators.edit", "Tahrir")}
                  </Button>
                  <Button
                    size="icon"
                    variant="ghost"
                    className="ml-auto text-red-600"
                    aria-label={t("settings.operators.archive", "Arxivlash")}
                    disabled={archive.isPending}
                    onClick={() => archive.mutate(schedule.id)}
                  >
                    <Trash2 className="h-4 w-4" aria-hidden />
                  </Button>
                </div>
              </div>
            </Card>
          ))}
        </div>
      )}

      {dialog?.kind === "new" && <ScheduleFormDialog onClose={() => setDialog(null)} />}
      {dialog?.kind === "edit" && <ScheduleFormDialog schedule={dialog.schedule} onClose={() => setDialog(null)} />}
      {dialog?.kind === "assign" && <ScheduleAssignmentsDialog schedule={dialog.schedule} onClose={() => setDialog(null)} />}
    </section>
  );
}
