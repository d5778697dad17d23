import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { CashRegister, ScheduleOperator } from "@tulpor/api-client";
import { cn } from "@tulpor/ui-web";
import { readAmount } from "@tulpor/utils";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { operatorRoleLabel } from "../shift-settings/operator-roles";
import { isPinComplete } from "./pin-digits";
import { SHIFT_KEYS, refreshAfterShiftChange } from "./query-keys";
import { scheduleName, scheduleWindow } from "../shift-settings/schedule-text";
import { toastError } from "../../lib/toast-error";
import { OperatorMark } from "../../components/operator-mark";
import { PinField } from "../../components/pin-field";
import { FormDialog } from "../../components/closable-dialog";
import { MoneyField } from "../../components/money-field";

/** One choice of a radio group drawn as a bordered card. */
function RadioCard({
  checked,
  onSelect,
  layoutClassName,
  children,
}: {
  checked: boolean;
  onSelect: () => void;
  /** Layout classes put before the card's own. */
  layoutClassName?: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={checked}
      onClick={onSelect}
      className={cn(
        layoutClassName,
        "rounded-lg border px-3 py-2 text-left text-sm",
        checked ? "border-primary bg-primary/10" : "border-border hover:bg-muted",
      )}
    >
      {children}
    </button>
  );
}

/**
 * "Smenani ochish": today's schedule, the duty operator, the operator's PIN and the opening cash,
 * for one register. An opening cash that does not read as an amount blocks the opening.
 */
export function OpenShiftDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const schedules = useQuery({ queryKey: SHIFT_KEYS.schedulesForDate, queryFn: () => api.shiftSchedules.forDate() });
  const operators = useQuery({ queryKey: SHIFT_KEYS.operators, queryFn: () => api.shiftOperators.list() });

  // The first schedule counts as chosen until another one is picked.
  const [pickedScheduleId, setPickedScheduleId] = useState<string | null>(null);
  const [pickedOperatorId, setPickedOperatorId] = useState<string | null>(null);
  const [pin, setPin] = useState("");
  const [openingCash, setOpeningCash] = useState("0");

  const scheduleList = schedules.data ?? [];
  const schedule = scheduleList.find((s) => s.id === pickedScheduleId) ?? scheduleList[0] ?? null;
  const candidates: ScheduleOperator[] = schedule
    ? schedule.operators.map((entry) => entry.operator)
    : (operators.data ?? []).filter((op) => op.is_active).sort((a, b) => a.sort_order - b.sort_order);
  const operator = candidates.find((op) => op.id === pickedOperatorId) ?? candidates[0] ?? null;

  const openingReading = readAmount(openingCash);

  const open = useMutation({
    mutationFn: () => {
      if (!operator) throw new Error(t("cashier.shift.pickOperator", "Navbatchini tanlang"));
      if (!openingReading.ok) throw new Error(openingReading.message);
      return api.shifts.open(
        {
          operator_id: operator.id,
          ...(schedule ? { schedule_id: schedule.id } : {}),
          pin,
          opening_cash_uzs: openingReading.value,
          opened_via: "pos",
        },
        register,
      );
    },
    onSuccess: async () => {
      toast.success(t("cashier.shift.opened", "Smena ochildi"));
      setPin("");
      onClose();
      await refreshAfterShiftChange(queryClient);
    },
    onError: (error) => {
      setPin("");
      toastError(error);
    },
  });

  const canOpen = operator !== null && isPinComplete(pin) && openingReading.ok && !open.isPending;

  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.shift.openShift", "Smenani ochish")}
      description={t(
        "cashier.shift.openHint",
        "Smenani tanlang, navbatchi operatorni tanlang va PIN-kodingizni kiriting.",
      )}
      widthClass="max-w-xl"
      submitLabel={t("cashier.shift.openShift", "Smenani ochish")}
      submitDisabled={!canOpen}
      onSubmit={() => open.mutate()}
    >
      <section className="flex flex-col gap-2">
        <h3 className="text-sm font-medium">{t("cashier.shift.schedule", "Smena jadvali")}</h3>
        {schedules.isPending ? (
          <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
        ) : scheduleList.length === 0 ? (
          <p className="text-sm text-amber-700 dark:text-amber-400">
            {t(
              "cashier.shift.noSchedules",
              "Bugun uchun jadval konfiguratsiya qilinmagan. Sozlamalar → Smena jadvallari.",
            )}
          </p>
        ) : (
          <div className="grid grid-cols-2 gap-2" role="radiogroup" aria-label={t("cashier.shift.schedule", "Smena jadvali")}>
            {scheduleList.map((s) => (
              <RadioCard
                key={s.id}
                checked={s.id === schedule?.id}
                onSelect={() => {
                  setPickedScheduleId(s.id);
                  setPickedOperatorId(null);
                }}
              >
                <span className="block font-medium">{scheduleName(s.name_i18n)}</span>
                <span className="block text-xs text-muted-foreground">{scheduleWindow(s.start_time, s.end_time)}</span>
              </RadioCard>
            ))}
          </div>
        )}
      </section>

      <section className="flex flex-col gap-2">
        <h3 className="text-sm font-medium">{t("cashier.shift.operator", "Navbatchi")}</h3>
        {candidates.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            {schedules.isPending || operators.isPending
              ? t("app.loading", "Yuklanmoqda…")
              : t("cashier.shift.noOperators", "Jadvalga navbatchilar biriktirilmagan.")}
          </p>
        ) : (
          <div className="flex flex-col gap-1.5" role="radiogroup" aria-label={t("cashier.shift.operator", "Navbatchi")}>
            {candidates.map((op) => (
              <RadioCard
                key={op.id}
                layoutClassName="flex items-center gap-3"
                checked={op.id === operator?.id}
                onSelect={() => setPickedOperatorId(op.id)}
              >
                <OperatorMark name={op.full_name} color={op.color} />
                <span className="flex flex-col">
                  <span className="font-medium">{op.full_name}</span>
                  <span className="text-xs text-muted-foreground">{operatorRoleLabel(op.role, t)}</span>
                </span>
              </RadioCard>
            ))}
          </div>
        )}
      </section>

      <div className="grid gap-3 sm:grid-cols-2">
        <PinField label={t("cashier.shift.pin", "PIN kod")} value={pin} onChange={setPin} onEnter={() => canOpen && open.mutate()} />
        <MoneyField
          label={t("cashier.shift.openingCash", "Ochilish kassasi (so‘m)")}
          value={openingCash}
          reading={openingReading}
          onChange={setOpeningCash}
        />
      </div>
    </FormDialog>
  );
}
