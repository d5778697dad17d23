import { moneyUnit } from "@tulpor/i18n";
import { useQuery } from "@tanstack/react-query";
import type { ShiftRecord } from "@tulpor/api-client";
import { Button, TextField, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { shiftStatusLabel } from "./ledger-labels";
import { defaultHistoryDates, historyPeriod } from "./local-dates";
import { shortMoment } from "./moment-format";
import { SHIFT_KEYS } from "./query-keys";
import { api } from "../../lib/api";
import { ViewDialog } from "../../components/closable-dialog";

const STATUS_CLASSES: Readonly<Record<string, string>> = {
  open: "bg-emerald-100 text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-300",
  closed: "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300",
  reconciled: "bg-blue-100 text-blue-800 dark:bg-blue-900/40 dark:text-blue-300",
};

const diffColour = (diff: number) =>
  diff > 0 ? "text-amber-600 dark:text-amber-400" : diff < 0 ? "text-red-600 dark:text-red-400" : "text-muted-foreground";
const signedSom = (diff: number, language: string) => `${diff > 0 ? "+" : ""}${formatUzs(diff)} ${moneyUnit(language)}`;

/**
 * The cash difference of a closed shift ("—" while open) and, beneath it, the difference between
 * the stated opening cash and the drawer's book balance when the shift opened, when there was one.
 */
function DifferenceCell({ shift }: { shift: ShiftRecord }) {
  const { t, i18n } = useTranslation();
  const open = shift.status === "open" || shift.closed_at === null;
  const diff = shift.cash_diff_uzs ?? 0;
  const openingDiff = shift.opening_diff_uzs ?? 0;
  return (
    <span className="flex flex-col items-end">
      {open ? (
        <span className="text-muted-foreground">—</span>
      ) : (
        <span className={cn("tabular-nums", diffColour(diff))}>{signedSom(diff, i18n.language)}</span>
      )}
      {openingDiff !== 0 && (
        <span className={cn("text-xs tabular-nums", diffColour(openingDiff))} data-testid="opening-diff">
          {`${t("cashier.shift.openingDiff", "Ochilish farqi")}: ${signedSom(openingDiff, i18n.language)}`}
        </span>
      )}
    </span>
  );
}

/** "Smenalar tarixi": the shifts of a period of local calendar days, each with its report. */
export function ShiftHistoryDialog({ onClose, onReport }: { onClose: () => void; onReport: (shiftId: string) => void }) {
  const { t } = useTranslation();
  const [dates, setDates] = useState(() => defaultHistoryDates(new Date()));
  const period = historyPeriod(dates.from, dates.to);
  const shifts = useQuery({
    queryKey: SHIFT_KEYS.list(period.from, period.to),
    queryFn: () => api.shifts.list(period),
  });
  const rows = shifts.data ?? [];

  return (
    <ViewDialog
      onClose={onClose}
      title={t("cashier.shift.history", "Smenalar tarixi")}
      description={t("cashier.shift.historyHint", "Sana oralig‘ini tanlang va smena hisobotini ko‘ring.")}
      widthClass="max-w-4xl"
    >
      <div className="grid grid-cols-2 gap-3 sm:max-w-md">
        <TextField
          type="date"
          label={t("cashier.shift.fromDate", "Sanadan")}
          value={dates.from}
          max={dates.to}
          onChange={(event) => {
            const from = event.target.value;
            if (from !== "" && from <= dates.to) setDates((d) => ({ ...d, from }));
          }}
        />
        <TextField
          type="date"
          label={t("cashier.shift.toDate", "Sanagacha")}
          value={dates.to}
          min={dates.from}
          onChange={(event) => {
            const to = event.target.value;
            if (to !== "" && to >= dates.from) setDates((d) => ({ ...d, to }));
          }}
        />
      </div>

      {shifts.isPending ? (
        <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : rows.length === 0 ? (
        <div className="py-8 text-center">
          <p className="font-medium">{t("cashier.shift.noShifts", "Smena topilmadi")}</p>
          <p className="text-sm text-muted-foreground">
            {t("cashier.shift.noShiftsHint", "Tanlangan sana oralig‘ida smena yo‘q")}
          </p>
        </div>
      ) : (
        <div className="max-h-[50vh] overflow-y-auto">
          <table className="w-full text-sm" data-testid="shift-history">
            <thead className="sticky top-0 bg-card">
              <tr className="text-left text-xs text-muted-foreground">
                <th className="py-2 font-medium">{t("cashier.shift.openedAt", "Ochilish")}</th>
                <th className="py-2 font-medium">{t("cashier.shift.closedAt", "Yopilish")}</th>
                <th className="py-2 font-medium">{t("cashier.shift.operatorColumn", "Operator")}</th>
                <th className="py-2 font-medium">{t("cashier.shift.status", "Holat")}</th>
                <th className="py-2 text-right font-medium">{t("cashier.shift.cashDiff", "Naqd farqi")}</th>
                <th className="py-2" />
              </tr>
            </thead>
            <tbody>
              {rows.map((shift) => (
                <tr key={shift.id} className="border-t border-border">
                  <td className="py-2">{shortMoment(shift.opened_at)}</td>
                  <td className="py-2">{shortMoment(shift.closed_at)}</td>
                  <td className="py-2">{shift.operator?.full_name ?? "—"}</td>
                  <td className="py-2">
                    <span className={cn("rounded-full px-2 py-0.5 text-xs font-medium", STATUS_CLASSES[shift.status] ?? "bg-muted")}>
                      {shiftStatusLabel(shift.status, t)}
                    </span>
                  </td>
                  <td className="py-2 text-right">
                    <DifferenceCell shift={shift} />
                  </td>
                  <td className="py-2 text-right">
                    <Button size="sm" variant="ghost" onClick={() => onReport(shift.id)}>
                      {t("cashier.shift.reportButton", "Hisobot")}
                    </Button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </ViewDialog>
  );
}
