import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { ShiftSchedule } from "@tulpor/api-client";
import { Button, cn } from "@tulpor/ui-web";
import { Plus, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { SHIFT_KEYS } from "../shifts/query-keys";
import { scheduleName } from "./schedule-text";
import { toastError } from "../../lib/toast-error";
import { OperatorMark } from "../../components/operator-mark";
import { ViewDialog } from "../../components/closable-dialog";

/** "<name> — navbatchilar": which operators work this schedule; every click saves at once. */
export function ScheduleAssignmentsDialog({ schedule, onClose }: { schedule: ShiftSchedule; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const assignmentsKey = ["shift-schedules", "assignments", schedule.id] as const;
  const operators = useQuery({ queryKey: SHIFT_KEYS.operators, queryFn: () => api.shiftOperators.list() });
  const assignments = useQuery({ queryKey: assignmentsKey, queryFn: () => api.shiftSchedules.assignments(schedule.id) });

  const toggle = useMutation({
    mutationFn: async ({ operatorId, assignmentId }: { operatorId: string; assignmentId: string | undefined }) => {
      if (assignmentId) await api.shiftSchedules.removeAssignment(assignmentId);
      else await api.shiftSchedules.addAssignment(schedule.id, { operator_id: operatorId });
    },
    onSettled: async () => {
      await queryClient.invalidateQueries({ queryKey: ["shift-schedules"] });
    },
    onError: (error) => toastError(error),
  });

  const byOperator = new Map((assignments.data ?? []).map((a) => [a.operator_id, a.id]));
  const rows = [...(operators.data ?? [])].sort((a, b) => a.sort_order - b.sort_order);

  return (
    <ViewDialog
      onClose={onClose}
      title={t("settings.schedules.assignTitle", "{{name}} — navbatchilar", { name: scheduleName(schedule.name_i18n) })}
      description={t("settings.schedules.assignHint", "Ushbu jadvalda ishlaydigan navbatchilarni tanlang.")}
    >
      {operators.isPending || assignments.isPending ? (
        <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : (
        <ul className="flex max-h-[50vh] flex-col gap-1.5 overflow-y-auto">
          {rows.map((op) => {
            const assignmentId = byOperator.get(op.id);
            return (
              <li
                key={op.id}
                className={cn(
                  "flex items-center gap-3 rounded-lg border px-3 py-2 text-sm",
                  assignmentId ? "border-primary bg-primary/10" : "border-border",
                )}
              >
                <OperatorMark name={op.full_name} color={op.color} />
                <span className="flex flex-1 flex-col">
                  <span className="font-medium">{op.full_name}</span>
                  <span className="text-xs text-muted-foreground">{op.role}</span>
                </span>
                {assignmentId ? (
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label={t("settings.schedules.unassign", "Olib tashlash")}
                    disabled={toggle.isPending}
                    onClick={() => toggle.mutate({ operatorId: op.id, assignmentId })}
                  >
                    <X className="h-4 w-4" aria-hidden />
                  </Button>
                ) : (
                  <Button
                    size="sm"
                    variant="outline"
                    disabled={toggle.isPending}
                    onClick={() => toggle.mutate({ operatorId: op.id, assignmentId: undefined })}
                  >
                    <Plus className="h-4 w-4" aria-hidden />
                    {t("settings.operators.addShort", "Qo‘shish")}
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </ViewDialog>
  );
}
