import { useQuery } from "@tanstack/react-query";
import type { CashRegister, CashierKpis } from "@tulpor/api-client";
import { cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useTranslation } from "react-i18next";
import { ViewDialog } from "../../components/closable-dialog";
import { api } from "../../lib/api";
import { CASHIER_KEYS } from "../shifts/query-keys";
import { receiptDateText } from "../reception/receipt";
import { flowMethodLabel } from "./cashier-methods";
import { Pager, usePage } from "./pager";
import { periodDays, type Period } from "./period";

export type KpiMetric = "revenue" | "expenses" | "profit" | "inpatient_debt";

export interface KpiDetailRequest {
  metric: KpiMetric;
  period: Period;
  label: string;
}

interface DetailRow {
  id: string;
  at: string;
  patient: string | null;
  what: string | null;
  method: string | null;
  amount: number;
  cancelled: boolean;
}

function DetailTable({ rows }: { rows: DetailRow[] }) {
  const { t } = useTranslation();
  const page = usePage(rows);
  if (rows.length === 0) return <p className="text-sm text-muted-foreground">{t("cashier.page.detail.noData", "Ma'lumot yo'q")}</p>;
  return (
    <>
      <table className="w-full text-sm tabular-nums">
        <thead className="text-left text-muted-foreground">
          <tr>
            <th className="py-1">{t("cashier.page.col.date", "Sana")}</th>
            <th>{t("cashier.page.col.patient", "Bemor")}</th>
            <th>{t("cashier.page.col.what", "Shifokor / Tavsif")}</th>
            <th>{t("cashier.page.flow.method", "Usul")}</th>
            <th className="text-right">{t("cashier.page.col.amount", "Summa")}</th>
          </tr>
        </thead>
        <tbody>
          {page.rows.map((row) => (
            <tr key={row.id} className={cn("border-t border-border", row.cancelled && "line-through opacity-60")} data-testid="detail-row">
              <td className="py-1">{receiptDateText(new Date(row.at))}</td>
              <td>{row.patient || "—"}</td>
              <td>{row.what || "—"}</td>
              <td>{row.method ? flowMethodLabel(row.method, t) : "—"}</td>
              <td className={cn("text-right", row.amount < 0 && "text-red-600")}>{formatUzs(row.amount)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <Pager page={page.page} pages={page.pages} setPage={page.setPage} />
    </>
  );
}

function RevenueRows({ period, register }: { period: Period; register: CashRegister }) {
  const list = useQuery({
    queryKey: ["cashier", "transactions", register, period.from, period.to, "detail"],
    queryFn: () => api.cashier.transactions({ from: period.from, to: period.to, register, limit: 300 }),
  });
  const rows = (list.data ?? [])
    .filter((row) => row.amount_uzs >= 0 && row.kind !== "refund")
    .map((row) => ({
      id: row.id,
      at: row.created_at,
      patient: row.patient?.full_name ?? null,
      what: row.items.map((item) => item.service_name_snapshot).join(", ") || row.notes || null,
      method: row.payment_method,
      amount: row.amount_uzs,
      cancelled: row.is_void,
    }));
  return <DetailTable rows={rows} />;
}

function ExpenseRows({ period, register }: { period: Period; register: CashRegister }) {
  const days = periodDays(period);
  const list = useQuery({
    queryKey: ["cashier", "expenses", register, days.from, days.to],
    queryFn: () => api.cashier.expenses({ from: days.from, to: days.to, register }),
  });
  const rows = (list.data ?? []).map((row) => ({
    id: row.id,
    at: `${row.expense_date}T12:00:00`,
    patient: null,
    what: row.description || row.category?.name_i18n["uz-Latn"] || null,
    method: row.payment_method,
    amount: -row.amount_uzs,
    cancelled: false,
  }));
  return <DetailTable rows={rows} />;
}

function ProfitSummary({ register }: { register: CashRegister }) {
  const { t } = useTranslation();
  const read = useQuery({ queryKey: CASHIER_KEYS.kpis(register), queryFn: () => api.cashier.kpis(register) });
  const kpis: CashierKpis | undefined = read.data;
  if (!kpis) return null;
  const parts: [string, string, number][] = [
    ["revenue", t("cashier.page.detail.revenue", "Tushum"), kpis.month_revenue],
    ["expenses", t("cashier.page.detail.expenses", "Rasxot"), -kpis.month_expenses],
    ["payroll", t("cashier.page.detail.payroll", "Maosh"), -kpis.month_payroll],
    ["commission", t("cashier.page.detail.commission", "Komissiya"), -kpis.month_commission_accrued],
    ["pharmacy", t("cashier.page.detail.pharmacy", "Dorixona foydasi"), kpis.month_pharmacy_profit],
  ];
  return (
    <dl className="grid grid-cols-2 gap-x-6 gap-y-1 text-sm tabular-nums">
      {parts.map(([key, label, amount]) => (
        <div key={key} className="contents">
          <dt className="text-muted-foreground">{label}</dt>
          <dd className="text-right">{amount > 0 && key === "pharmacy" ? `+${formatUzs(amount)}` : formatUzs(amount)}</dd>
        </div>
      ))}
      <dt className="font-semibold">{t("cashier.page.detail.profit", "Sof foyda")}</dt>
      <dd className={cn("text-right font-semibold", kpis.month_profit >= 0 ? "text-emerald-700" : "text-red-600")}>{formatUzs(kpis.month_profit)}</dd>
    </dl>
  );
}

function DebtorRows() {
  const { t } = useTranslation();
  const list = useQuery({ queryKey: ["cashier", "debtors"], queryFn: () => api.cashier.debtors() });
  const rows = list.data ?? [];
  if (list.isSuccess && rows.length === 0) return <p className="text-sm text-muted-foreground">{t("cashier.page.detail.noDebtors", "Qarzdor yo'q")}</p>;
  return (
    <table className="w-full text-sm tabular-nums">
      <thead className="text-left text-muted-foreground">
        <tr>
          <th className="py-1">{t("cashier.page.col.patient", "Bemor")}</th>
          <th>{t("cashier.page.col.phone", "Telefon")}</th>
          <th className="text-right">{t("cashier.page.col.debt", "Qarz")}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.id} className="border-t border-border">
            <td className="py-1">{row.full_name}</td>
            <td>{row.phone || "—"}</td>
            <td className="text-right">{formatUzs(row.debt_uzs)}</td>
          </tr>
        ))}
        <tr className="border-t-2 border-border font-semibold" data-testid="debt-total">
          <td className="py-1">{t("cashier.page.detail.total", "Jami")}</td>
          <td />
          <td className="text-right">{formatUzs(rows.reduce((sum, row) => sum + row.debt_uzs, 0))}</td>
        </tr>
      </tbody>
    </table>
  );
}

/** The rows behind a figure of the page. */
export function KpiDetailDialog({
  request,
  register,
  onClose,
}: {
  request: KpiDetailRequest;
  register: CashRegister;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const titles: Record<KpiMetric, string> = {
    revenue: t("cashier.page.detail.revenue", "Tushum"),
    expenses: t("cashier.page.detail.expensesTitle", "Rasxotlar"),
    profit: t("cashier.page.detail.profit", "Sof foyda"),
    inpatient_debt: t("cashier.page.detail.inpatientDebt", "Statsionar qarzi"),
  };
  return (
    <ViewDialog title={titles[request.metric]} description={request.label} widthClass="max-w-3xl" onClose={onClose}>
      {request.metric === "revenue" && <RevenueRows period={request.period} register={register} />}
      {request.metric === "expenses" && <ExpenseRows period={request.period} register={register} />}
      {request.metric === "profit" && (
        <>
          <ProfitSummary register={register} />
          <ExpenseRows period={request.period} register={register} />
        </>
      )}
      {request.metric === "inpatient_debt" && <DebtorRows />}
    </ViewDialog>
  );
}
