import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { ShiftSchedule } from "@tulpor/api-client";
import { TextField, cn } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { EMPTY_SCHEDULE_FORM, isScheduleFormValid, scheduleBody, type ScheduleForm } from "./schedule-body";
import { timeHHMM } from "./schedule-text";
import { SCHEDULE_WEEKDAYS, toggleWeekday } from "./weekdays";
import { toastError } from "../../lib/toast-error";
import { ColourPalette } from "../../components/colour-palette";
import { FormDialog } from "../../components/closable-dialog";

function formOf(schedule: ShiftSchedule | undefined): ScheduleForm {
  if (!schedule) return EMPTY_SCHEDULE_FORM;
  return {
    nameUz: schedule.name_i18n["uz-Latn"] ?? "",
    nameRu: schedule.name_i18n.ru ?? "",
    start: timeHHMM(schedule.start_time),
    end: timeHHMM(schedule.end_time),
    code: schedule.code ?? "",
    days: [...schedule.days_of_week].sort((a, b) => a - b),
    color: schedule.color ?? EMPTY_SCHEDULE_FORM.color,
  };
}

/** "Yangi smena jadvali" / "Jadvalni tahrirlash". */
export function ScheduleFormDialog({ schedule, onClose }: { schedule?: ShiftSchedule; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [form, setForm] = useState<ScheduleForm>(() => formOf(schedule));
  const set = (patch: Partial<ScheduleForm>) => setForm((current) => ({ ...current, ...patch }));

  const save = useMutation({
    mutationFn: async (): Promise<void> => {
      const body = scheduleBody(form);
      if (schedule) await api.shiftSchedules.update(schedule.id, body);
      else await api.shiftSchedules.create(body);
    },
    onSuccess: async () => {
      toast.success(schedule ? t("settings.schedules.updated", "Yangilandi") : t("settings.schedules.created", "Yaratildi"));
      onClose();
      await queryClient.invalidateQueries({ queryKey: ["shift-schedules"] });
    },
    onError: (error) => toastError(error),
  });

  return (
    <FormDialog
      onClose={onClose}
      title={schedule ? t("settings.schedules.editTitle", "Jadvalni tahrirlash") : t("settings.schedules.newTitle", "Yangi smena jadvali")}
      description={t("settings.schedules.formHint", "Jadval vaqtini va amal qilish kunlarini kiriting.")}
      submitLabel={t("settings.operators.save", "Saqlash")}
      submitDisabled={!isScheduleFormValid(form) || save.isPending}
      onSubmit={() => save.mutate()}
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <TextField
          label={t("settings.schedules.nameUz", "Nomi (O‘zbekcha)")}
          placeholder={t("settings.schedules.nameUzPlaceholder", "Ertalabki smena")}
          value={form.nameUz}
          onChange={(event) => set({ nameUz: event.target.value })}
        />
        <TextField
          label={t("settings.schedules.nameRu", "Nomi (Ruscha)")}
          placeholder="Утренняя смена"
          value={form.nameRu}
          onChange={(event) => set({ nameRu: event.target.value })}
        />
        <TextField
          type="time"
          label={t("settings.schedules.start", "Boshlanish")}
          value={form.start}
          onChange={(event) => set({ start: event.target.value })}
        />
        <TextField
          type="time"
          label={t("settings.schedules.end", "Tugash")}
          value={form.end}
          onChange={(event) => set({ end: event.target.value })}
        />
        <TextField
          label={t("settings.schedules.code", "Kod")}
          placeholder="AM"
          value={form.code}
          onChange={(event) => set({ code: event.target.value })}
        />
      </div>
      <div className="flex flex-col gap-1.5 text-sm font-medium">
        <span>{t("settings.schedules.days", "Kunlar")}</span>
        <div className="flex flex-wrap gap-1.5">
          {SCHEDULE_WEEKDAYS.map(({ day, labelKey, label }) => {
            const on = form.days.includes(day);
            return (
              <button
                key={day}
                type="button"
                aria-pressed={on}
                onClick={() => set({ days: toggleWeekday(form.days, day) })}
                className={cn(
                  "rounded-full border px-3 py-1 text-xs font-medium",
                  on ? "border-primary bg-primary text-primary-foreground" : "border-border hover:bg-muted",
                )}
              >
                {t(labelKey, label)}
              </button>
            );
          })}
        </div>
      </div>
      <ColourPalette label={t("settings.operators.colour", "Rang")} value={form.color} onChange={(color) => set({ color })} />
    </FormDialog>
  );
}
