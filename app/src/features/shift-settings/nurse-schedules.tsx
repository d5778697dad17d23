import { useQuery } from "@tanstack/react-query";
import { Card, cn } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { NurseRowDialog } from "./nurse-row-dialog";
import { api } from "../../lib/api";
import { groupNurseRows } from "./nurse-rows";
import { nurseWeekdayLabel } from "./weekdays";
import { RemoveRowButton, ShiftSettingsPage, useRowRemoval } from "./shift-settings-page";

/** Nurse duty rows: which nurse works which floor on which weekday, grouped by floor. */
export function SettingsNurseSchedulesPage() {
  const { t } = useTranslation();
  const [adding, setAdding] = useState(false);
  const rows = useQuery({ queryKey: ["nurse", "schedules"], queryFn: () => api.nurse.listSchedules() });
  const remove = useRowRemoval((id) => api.nurse.deleteSchedule(id), t("settings.nurseRows.deleted", "O‘chirildi"), [
    "nurse",
    "schedules",
  ]);
  const groups = groupNurseRows(rows.data ?? []);

  return (
    <ShiftSettingsPage
      testId="nurse-schedules-page"
      title={t("settings.nurseRows.title", "Hamshira navbatchilik jadvali")}
      description={t(
        "settings.nurseRows.description",
        "Qaysi hamshira qaysi qavatda qaysi kunlari ishlaydi. Doktor retsept yozsa, tizim shu jadvalga qarab vazifani avtomatik tegishli hamshiraga yo‘naltiradi.",
      )}
      addLabel={t("settings.nurseRows.add", "Yangi qator")}
      onAdd={() => setAdding(true)}
      pending={rows.isPending}
      isEmpty={groups.length === 0}
      emptyState={
        <EmptyState
          title={t("settings.nurseRows.emptyTitle", "Hali jadval yo‘q")}
          hint={t("settings.nurseRows.emptyHint", "Birinchi qatorni qo‘shing — hamshira × qavat × kun.")}
        />
      }
      dialog={adding && <NurseRowDialog onClose={() => setAdding(false)} />}
    >
        {groups.map((group) => (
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
                    <td className="px-4 py-2">{nurseWeekdayLabel(row.day_of_week, t)}</td>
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
                      <RemoveRowButton
                        className="text-red-600"
                        label={t("settings.nurseRows.delete", "O‘chirish")}
                        disabled={remove.isPending}
                        onClick={() => remove.mutate(row.id)}
                      />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </Card>
        ))}
    </ShiftSettingsPage>
  );
}
