import { useQuery } from "@tanstack/react-query";
import { moneyUnit } from "@tulpor/i18n";
import type { CashRegister } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNow } from "../../hooks/use-now";
import { api } from "../../lib/api";
import { flowMethodLabel } from "./cashier-methods";
import { periodOf, type PeriodKind } from "./period";

const FLOW_PERIODS = [
  { kind: "today", labelKey: "cashier.page.period.today", label: "Bugun" },
  { kind: "week", labelKey: "cashier.page.flow.week", label: "Bu hafta" },
  { kind: "month", labelKey: "cashier.page.flow.month", label: "Bu oy" },
] as const;

/** Column sums of the cash-flow rows. */
export function flowTotals(rows: readonly { in_uzs: number; out_uzs: number; net_uzs: number }[]) {
  return rows.reduce((sum, row) => ({ in_uzs: sum.in_uzs + row.in_uzs, out_uzs: sum.out_uzs + row.out_uzs, net_uzs: sum.net_uzs + row.net_uzs }), {
    in_uzs: 0,
    out_uzs: 0,
    net_uzs: 0,
  });
}

/** "Pul harakati (cash flow)": money in and out by method for the register. */
export function CashFlowWidget({ register }: { register: CashRegister }) {
  const { t, i18n } = useTranslation();
  const now = useNow(60_000);
  const [kind, setKind] = useState<Exclude<PeriodKind, "range">>("today");
  const period = periodOf(kind, now);
  const flow = useQuery({
    queryKey: ["cashier", "cash-flow", register, kind, period.from],
    queryFn: () => api.cashier.cashFlow({ from: period.from, to: period.to }, register),
    refetchInterval: 60_000,
  });
  const rows = flow.data ?? [];
  const totals = flowTotals(rows);
  return (
    <Card className="flex flex-col gap-3 p-4" data-testid="cash-flow">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 className="font-semibold">{t("cashier.page.flow.title", "Pul harakati (cash flow)")}</h3>
        <div className="flex gap-1">
          {FLOW_PERIODS.map((option) => (
            <Button key={option.kind} size="sm" variant={kind === option.kind ? "primary" : "outline"} aria-pressed={kind === option.kind} onClick={() => setKind(option.kind)}>
              {t(option.labelKey, option.label)}
            </Button>
          ))}
        </div>
      </div>
      {flow.isSuccess && rows.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t("cashier.page.flow.empty", "Ushbu davr uchun pul harakati yo'q")}</p>
      ) : (
        <table className="w-full text-sm tabular-nums">
          <thead className="text-left text-muted-foreground">
            <tr>
              <th className="py-1">{t("cashier.page.flow.method", "Usul")}</th>
              <th className="text-right">{t("cashier.page.flow.in", "Kirim")}</th>
              <th className="text-right">{t("cashier.page.flow.out", "Chiqim")}</th>
              <th className="text-right">{t("cashier.page.flow.net", "Sof")}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.method} className="border-t border-border" data-testid="flow-row">
                <td className="py-1">{flowMethodLabel(row.method, t)}</td>
                <td className="text-right">{formatUzs(row.in_uzs)}</td>
                <td className="text-right">{row.out_uzs === 0 ? "—" : `-${formatUzs(row.out_uzs)}`}</td>
                <td className={cn("text-right", row.net_uzs >= 0 ? "text-emerald-700" : "text-red-600")}>{formatUzs(row.net_uzs)}</td>
              </tr>
            ))}
            <tr className="border-t-2 border-border font-semibold" data-testid="flow-total">
              <td className="py-1">{t("cashier.page.flow.total", "JAMI")}</td>
              <td className="text-right">{formatUzs(totals.in_uzs)}</td>
              <td className="text-right">{totals.out_uzs === 0 ? "—" : `-${formatUzs(totals.out_uzs)}`}</td>
              <td className={cn("text-right", totals.net_uzs >= 0 ? "text-emerald-700" : "text-red-600")}>{`${formatUzs(totals.net_uzs)} ${moneyUnit(i18n.language)}`}</td>
            </tr>
          </tbody>
        </table>
      )}
    </Card>
  );
}
