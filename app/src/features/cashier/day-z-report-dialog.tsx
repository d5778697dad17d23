import { useQuery } from "@tanstack/react-query";
import { Button, Dialog, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { printA4Document } from "../../lib/print-receipt";
import { receiptDateText } from "../reception/receipt";
import { flowMethodLabel } from "./cashier-methods";
import { dayZReportHtml, differenceText, hourMinute, type DayReport } from "./day-z-report";
import { tashkentDay } from "./period";

/** "Kunlik Z-hisobot": one calendar day over all its shifts. */
export function DayZReportDialog({ clinicName, onClose }: { clinicName: string; onClose: () => void }) {
  const { t } = useTranslation();
  const today = tashkentDay(new Date());
  const [date, setDate] = useState(today);
  const report = useQuery({
    queryKey: ["shifts", "day-report", date],
    queryFn: () => api.shifts.dayReport({ date }) as Promise<DayReport>,
  });
  const data = report.data;
  const som = (amount: number) => t("cashier.report.somPlain", "{{amount}} so'm", { amount: formatUzs(amount) });
  const tone = (amount: number) => (amount >= 0 ? "text-emerald-700" : "text-red-600");
  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={t("cashier.report.day.title", "Kunlik Z-hisobot")}
      description={t("cashier.report.day.hint", "Kun bo‘yicha barcha smenalar: to‘lov usuli kesimi, kassa farqi, rasxot.")}
      widthClass="max-w-3xl"
      footer={
        <>
          <Button
            variant="outline"
            disabled={!data}
            onClick={() => data && printA4Document(dayZReportHtml(data, clinicName, receiptDateText(new Date())), `${t("cashier.report.day.title", "Kunlik Z-hisobot")} ${data.date}`)}
          >
            {t("cashier.report.day.print", "Chop etish")}
          </Button>
          <Button variant="outline" onClick={onClose}>
            {t("cashier.shift.close", "Yopish")}
          </Button>
        </>
      }
    >
      <div className="flex items-center gap-3 text-sm">
        <input
          type="date"
          className={FIELD_CLASS}
          aria-label={t("cashier.report.day.date", "Sana")}
          value={date}
          max={today}
          onChange={(event) => event.target.value && event.target.value <= today && setDate(event.target.value)}
        />
        {data && (
          <span>
            {t("cashier.report.day.shifts", "{{count}} smena", { count: data.shifts.length })}
            {data.cash.open_shifts_count > 0 && t("cashier.report.day.open", " ({{count}} ochiq)", { count: data.cash.open_shifts_count })}
          </span>
        )}
      </div>
      {!data ? (
        <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : (
        <div className="flex flex-col gap-4 text-sm tabular-nums" data-testid="day-report">
          <table className="w-full">
            <thead className="text-left text-xs text-muted-foreground">
              <tr>
                <th>{t("cashier.page.flow.method", "Usul")}</th>
                <th className="text-right">{t("cashier.report.day.revenue", "Tushum")}</th>
                <th className="text-right">{t("cashier.report.day.refund", "Vozvrat")}</th>
                <th className="text-right">{t("cashier.page.flow.net", "Sof")}</th>
              </tr>
            </thead>
            <tbody>
              {data.by_method.length === 0 && (
                <tr>
                  <td colSpan={4} className="text-muted-foreground">
                    {t("cashier.report.day.noRevenue", "Tushum yo‘q")}
                  </td>
                </tr>
              )}
              {data.by_method.map((row) => (
                <tr key={row.method} className="border-t border-border">
                  <td>{flowMethodLabel(row.method, t)}</td>
                  <td className="text-right">{formatUzs(row.revenue_uzs)}</td>
                  <td className="text-right">{row.refund_uzs === 0 ? "—" : `−${formatUzs(row.refund_uzs)}`}</td>
                  <td className="text-right">{formatUzs(row.net_uzs)}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <dl className="grid grid-cols-2 gap-x-6 gap-y-1">
            <dt>{t("cashier.report.day.revenueTotal", "Tushum (jami)")}</dt>
            <dd className="text-right">{som(data.totals.revenue_uzs)}</dd>
            <dt>{t("cashier.report.day.refund", "Vozvrat")}</dt>
            <dd className="text-right">−{som(data.totals.refund_uzs)}</dd>
            <dt>{t("cashier.report.day.expenses", "Rasxot")}</dt>
            <dd className="text-right">−{som(data.totals.expenses_uzs)}</dd>
            <dt>{t("cashier.report.day.payroll", "Maosh to'lovi")}</dt>
            <dd className="text-right">−{som(data.totals.payroll_uzs)}</dd>
            {data.totals.pharmacy_paid_uzs > 0 && (
              <>
                <dt>{t("cashier.report.day.pharmacy", "Dorixona (to'langan)")}</dt>
                <dd className="text-right">{som(data.totals.pharmacy_paid_uzs)}</dd>
              </>
            )}
            {data.transfers_uzs > 0 && (
              <>
                <dt>{t("cashier.report.day.transfers", "Inkassatsiya (seyfga)")}</dt>
                <dd className="text-right">{som(data.transfers_uzs)}</dd>
              </>
            )}
            <dt className="font-semibold">{t("cashier.report.day.net", "SOF NATIJA")}</dt>
            <dd className={cn("text-right font-semibold", tone(data.totals.net_uzs))} data-testid="day-net">
              {som(data.totals.net_uzs)}
            </dd>
          </dl>
          <div>
            <h3 className="mb-1 font-semibold">{t("cashier.report.day.reconciliation", "Kassa reconciliation")}</h3>
            <dl className="grid grid-cols-2 gap-x-6 gap-y-1">
              <dt>{t("cashier.report.day.opening", "Boshlang'ich (jami)")}</dt>
              <dd className="text-right">{som(data.cash.opening_uzs)}</dd>
              <dt>{t("cashier.report.day.expected", "Kutilgan naqd")}</dt>
              <dd className="text-right">{som(data.cash.expected_uzs)}</dd>
              <dt>{t("cashier.report.day.actual", "Haqiqiy sanaldi")}</dt>
              <dd className="text-right">{som(data.cash.actual_uzs)}</dd>
              <dt>{t("cashier.report.day.difference", "Farq")}</dt>
              <dd className={cn("text-right", data.cash.difference_uzs === 0 ? "text-emerald-700" : "text-red-600")}>
                {data.cash.difference_uzs === 0 ? t("cashier.report.day.even", "mos") : som(data.cash.difference_uzs).replace(/^(?=\d)/, data.cash.difference_uzs > 0 ? "+" : "")}
              </dd>
            </dl>
          </div>
          {data.shifts.length > 0 && (
            <table className="w-full">
              <thead className="text-left text-xs text-muted-foreground">
                <tr>
                  <th>{t("cashier.shift.operatorColumn", "Operator")}</th>
                  <th>{t("cashier.report.col.time", "Vaqt")}</th>
                  <th className="text-right">{t("cashier.report.day.expectedCol", "Kutilgan")}</th>
                  <th className="text-right">{t("cashier.report.day.actualCol", "Haqiqiy")}</th>
                  <th className="text-right">{t("cashier.report.day.difference", "Farq")}</th>
                </tr>
              </thead>
              <tbody>
                {data.shifts.map((shift) => (
                  <tr key={shift.opened_at} className="border-t border-border">
                    <td>{shift.operator_name || "—"}</td>
                    <td>{`${hourMinute(shift.opened_at)}–${shift.closed_at ? hourMinute(shift.closed_at) : t("cashier.report.day.openShort", "ochiq")}`}</td>
                    <td className="text-right">{formatUzs(shift.expected_cash_uzs)}</td>
                    <td className="text-right">{shift.actual_cash_uzs === null ? "—" : formatUzs(shift.actual_cash_uzs)}</td>
                    <td className={cn("text-right", shift.difference_uzs === 0 ? "text-emerald-700" : shift.closed_at && "text-red-600")}>
                      {shift.closed_at === null || shift.difference_uzs === null ? t("cashier.report.day.openShort", "ochiq") : differenceText(shift.difference_uzs)}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
      )}
    </Dialog>
  );
}
