import { useQuery } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { Button, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { History, Lock, LogIn, LogOut, ShieldCheck, FileText } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNow } from "../../hooks/use-now";
import { api } from "../../lib/api";
import { CASHIER_KEYS, SHIFT_KEYS } from "./query-keys";
import { shiftDurationText } from "./shift-duration";
import { CloseShiftDialog } from "./close-shift-dialog";
import { OpenShiftDialog } from "./open-shift-dialog";
import { ShiftHistoryDialog } from "./shift-history-dialog";
import { ShiftReportDialog, type ShiftReportRequest } from "./shift-report-dialog";

type OpenDialog = "open" | "close" | "history" | null;

/**
 * A register's cash shift bar (the reception header's by default, the cashier page's for the chosen
 * register): state, operator, takings and the shift dialogs, all for that register.
 */
export function ShiftBar({ register = "reception" }: { register?: CashRegister }) {
  const { t } = useTranslation();
  const now = useNow(30_000);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [report, setReport] = useState<ShiftReportRequest | null>(null);

  const active = useQuery({
    queryKey: SHIFT_KEYS.activeOf(register),
    queryFn: () => api.shifts.active(register),
    refetchInterval: 30_000,
  });
  const kpis = useQuery({
    queryKey: CASHIER_KEYS.kpis(register),
    queryFn: () => api.cashier.kpis(register),
    refetchInterval: 15_000,
    staleTime: 10_000,
  });

  const shift = active.data ?? null;
  const openingCash = shift?.opening_cash_uzs ?? 0;

  return (
    <div
      className="flex flex-wrap items-center gap-3 rounded-xl border border-border bg-card px-4 py-3"
      data-testid="shift-bar"
      data-register={register}
    >
      {active.isPending ? (
        <span className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</span>
      ) : shift ? (
        <>
          <span className="inline-flex items-center gap-1.5 rounded-full bg-emerald-100 px-3 py-1 text-sm font-medium text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-300">
            <ShieldCheck className="h-4 w-4" aria-hidden />
            {t("cashier.shift.open", "Smena ochiq")}
          </span>
          {shift.operator && (
            <span className="rounded-full border border-border px-3 py-1 text-sm font-medium" data-testid="shift-operator">
              {shift.operator.full_name}
            </span>
          )}
          <span className="text-sm text-muted-foreground">{shiftDurationText(shift.opened_at, now, t)}</span>
          <span className="text-sm font-medium">
            {t("cashier.shift.takings", "Kassa: {{amount}} so‘m", { amount: formatUzs(kpis.data?.today ?? 0) })}
          </span>
          {openingCash > 0 && (
            <span className="text-sm text-muted-foreground">
              {t("cashier.shift.openingShort", "(boshl.: {{amount}} so‘m)", { amount: formatUzs(openingCash) })}
            </span>
          )}
        </>
      ) : (
        <span className="inline-flex items-center gap-1.5 rounded-full bg-amber-100 px-3 py-1 text-sm font-medium text-amber-800 dark:bg-amber-900/40 dark:text-amber-300">
          <Lock className="h-4 w-4" aria-hidden />
          {t("cashier.shift.closed", "Smena yopiq")}
        </span>
      )}

      <div className={cn("ml-auto flex flex-wrap gap-2")}>
        <Button variant="outline" size="sm" onClick={() => setDialog("history")}>
          <History className="h-4 w-4" aria-hidden />
          {t("cashier.shift.history", "Smenalar tarixi")}
        </Button>
        {shift ? (
          <>
            <Button
              variant="outline"
              size="sm"
              title={t("cashier.shift.xReportTitle", "Smenani yopmasdan joriy holat hisoboti")}
              onClick={() => setReport({ shiftId: shift.id, current: true })}
            >
              <FileText className="h-4 w-4" aria-hidden />
              {t("cashier.shift.xReport", "X-hisobot")}
            </Button>
            <Button variant="danger" size="sm" onClick={() => setDialog("close")}>
              <LogOut className="h-4 w-4" aria-hidden />
              {t("cashier.shift.closeShift", "Smenani yopish")}
            </Button>
          </>
        ) : (
          !active.isPending && (
            <Button size="sm" onClick={() => setDialog("open")}>
              <LogIn className="h-4 w-4" aria-hidden />
              {t("cashier.shift.openShift", "Smenani ochish")}
            </Button>
          )
        )}
      </div>

      {dialog === "open" && <OpenShiftDialog register={register} onClose={() => setDialog(null)} />}
      {dialog === "close" && shift && (
        <CloseShiftDialog
          shift={shift}
          onClose={() => setDialog(null)}
          onClosed={(shiftId) => {
            setDialog(null);
            setReport({ shiftId, current: false });
          }}
        />
      )}
      {dialog === "history" && (
        <ShiftHistoryDialog
          onClose={() => setDialog(null)}
          onReport={(shiftId) => setReport({ shiftId, current: false })}
        />
      )}
      <ShiftReportDialog request={report} onClose={() => setReport(null)} />
    </div>
  );
}
