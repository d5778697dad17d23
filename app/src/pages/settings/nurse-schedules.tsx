import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Button, Card, cn } from "@tulpor/ui-web";
import { Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { EmptyState } from "../../components/empty-state";
import { NurseRowDialog } from "../../components/shift-settings/nurse-row-dialog";
import { api } from "../../lib/api";
import { groupNurseRows } from "../../lib/shifts/nurse-rows";
import { nurseWeekdayLabel } from "../../lib/shifts/weekdays";
import { toastError } from "../../lib/toast-error";

/** Nurse duty rows: which nurse works which floor on which weekday, grouped by floor. */
export function SettingsNurseSchedulesPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [adding, setAdding] = useState(false);
  const rows = useQuery({ queryKey: ["nurse", "schedules"], queryFn: () => api.nurse.listSchedules() });
  const remove = useMutation({
    mutationFn: (id: string) => api.nurse.deleteSchedule(id),
    onSuccess: async () => {
      toast.success(t("settings.nurseRows.deleted", "O‘chirildi"));
      await queryClient.invalidateQueries({ queryKey: ["nurse", "schedules"] });
    },
    onError: (error) => toastError(error),
  });
  const groups = groupNurseRows(rows.data ?? []);

  return (
    <section className="flex max-w-5xl flex-1 flex-col gap-4" data-testid="nurse-schedules-page">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">{t("settings.nurseRows.title", "Hamshira navbatchilik jadvali")}</h1>
          <p className="text-sm text-muted-foreground">
            {t(
              "settings.nurseRows.description",
              "Qaysi hamshira qaysi qavatda qaysi kunlari ishlaydi. Doktor retsept yozsa, tizim shu jadvalga qarab vazifani avtomatik tegishli hamshiraga yo‘naltiradi.",
            )}
          </p>
        </div>
        <Button onClick={() => setAdding(true)}>
          <Plus className="h-4 w-4" aria-hidden />
          {t("settings.nurseRows.add", "Yangi qator")}
        </Button>
      </header>

      {rows.isPending ? (
        <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : groups.length === 0 ? (
        <EmptyState
          title={t("settings.nurseRows.emptyTitle", "Hali jadval yo‘q")}
          hint={t("settings.nurseRows.emptyHint", "Birinchi qatorni qo‘shing — hamshira × qavat × kun.")}
        />
      ) : (
        groups.map((group) => (
          <Card key={group.floor} className="overflow-x-auto">
            <h2 className="px-4 pt-3 font-semibold">
              {t("settings.nurseRows.floorTitle", "{{floor}}-qavat", { floor: group.floor })}
            </h2>
            <table className="w-full text-sm">
              <thead>
                <tr className="text-left text-xs text-muted-foreground">
                  <th className="px-4 py-2 font-medium">{t("settings.nurseRows.nurseColumn", "Hamshira")}</th>
                  <th className="px-4 py-2 font-medium">{t("settings.nurseRows.day", "Kun")}</th>
                  <th className="px-4 py-2 font-medium">{t("settings.nurseRows.time", "Vaqt")}</th>
                  <th className="px-4 py-2 font-medium">{t("settings.operators.state", "Holat")}</th>
                  <th className="px-4 py-2" />
                </tr>
              </thead>
              <tbody>
                {group.rows.map((row) => (
                  <tr key={row.id} className="border-t border-border">
                    <td className="px-4 py-2 font-medium">{row.nurse?.full_name ?? row.nurse_id}</td>
                    <td className="px-4 py-2">{t(`settings.nurseRows.weekday${row.day_of_week}`, nurseWeekdayLabel(row.day_of_week))}</td>
                    <td className="px-4 py-2 tabular-nums">{`${row.start_time.slice(0, 5)}–${row.end_time.slice(0, 5)}`}</td>
                    <td className="px-4 py-2">
                      <span
                        className={cn(
                          "rounded-full px-2 py-0.5 text-xs font-medium",
                          row.is_active ? "bg-emerald-100 text-emerald-800" : "bg-muted text-muted-foreground",
                        )}
                      >
                        {row.is_active ? t("settings.operators.active", "Faol") : t("settings.nurseRows.off", "O‘chiq")}
                      </span>
                    </td>
                    <td className="px-4 py-2 text-right">
                      <Button
                        size="icon"
                        variant="ghost"
                        className="text-red-600"
                        aria-label={t("settings.nurseRows.delete", "O‘chirish")}
                        disabled={remove.isPending}
                        onClick={() => remove.mutate(row.id)}
                      >
                        <Trash2 className="h-4 w-4" aria-hidden />
                      </Button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </Card>
        ))
      )}

      {adding && <NurseRowDialog onClose={() => setAdding(false)} />}
    </section>
  );
}
