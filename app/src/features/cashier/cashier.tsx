import type { CashRegister } from "@tulpor/api-client";
import { Button, FIELD_CLASS } from "@tulpor/ui-web";
import { Download, FileText, Landmark, PlusCircle, RotateCcw, Undo2, Vault, Wrench } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useNow } from "../../hooks/use-now";
import { toastError } from "../../lib/toast-error";
import { useAuth } from "../../providers/auth-context";
import { useClinicProfile } from "../reception/use-clinic-profile";
import { DrawerPanelDialog } from "../shifts/drawer-panel-dialog";
import { EncashDialog } from "../shifts/encash-dialog";
import { SafePanelDialog } from "../shifts/safe-panel-dialog";
import { ShiftBar } from "../shifts/shift-bar";
import { AdjustmentDialog } from "./adjustment-dialog";
import { CashFlowWidget } from "./cash-flow-widget";
import { ADMIN_ROLES } from "./cashier-methods";
import { DayZReportDialog } from "./day-z-report-dialog";
import { DebtorsTab } from "./debtors-tab";
import { DepositPayoutDialog } from "./deposit-payout-dialog";
import { ExpenseDialog } from "./expense-dialog";
import { ExpensesTab } from "./expenses-tab";
import { exportPayments } from "./export-payments";
import { KpiCards } from "./kpi-cards";
import { KpiDetailDialog, type KpiDetailRequest } from "./kpi-detail-dialog";
import { PaymentsTab, type PaymentsFilter } from "./payments-tab";
import { periodOf, type PeriodKind } from "./period";
import { RefundDialog } from "./refund-dialog";

type CashDialog = "drawer" | "safe" | "encash" | "dayZ" | "adjust" | "expense" | "refund" | "deposit" | null;
type Tab = "payments" | "expenses" | "debtors";

const PERIODS = [
  { kind: "today", labelKey: "cashier.page.period.today", label: "Bugun" },
  { kind: "week", labelKey: "cashier.page.period.week", label: "Hafta" },
  { kind: "month", labelKey: "cashier.page.period.month", label: "Oy" },
  { kind: "range", labelKey: "cashier.page.period.range", label: "Oraliq" },
] as const;

/**
 * The cash desk: the chosen register's figures, shift bar, payments, expenses and debtors, the
 * cash flow, and the dialogs that move money.
 */
export function CashierPage() {
  const { t } = useTranslation();
  const { role } = useAuth();
  const { clinicName } = useClinicProfile();
  const now = useNow(60_000);
  const [register, setRegister] = useState<CashRegister>("reception");
  const [dialog, setDialog] = useState<CashDialog>(null);
  const [detail, setDetail] = useState<KpiDetailRequest | null>(null);
  const [periodKind, setPeriodKind] = useState<PeriodKind>("today");
  const [range, setRange] = useState({ from: "", to: "" });
  const [tab, setTab] = useState<Tab>("payments");
  const [filter, setFilter] = useState<PaymentsFilter>({ method: "", search: "", includeVoid: false });
  const [exporting, setExporting] = useState(false);
  const period = periodOf(periodKind, now, range);
  const isAdmin = ADMIN_ROLES.includes(role);

  const runExport = async () => {
    setExporting(true);
    try {
      const count = await exportPayments(period, filter.method, register);
      toast.success(t("cashier.page.export.done", "{{count}} ta yozuv eksport qilindi", { count }));
    } catch (error) {
      toastError(error, t("cashier.page.export.failed", "Eksport xatosi"));
    } finally {
      setExporting(false);
    }
  };

  const close = () => setDialog(null);
  return (
    <section className="mx-auto flex max-w-7xl flex-col gap-4 p-6" data-testid="cashier-page">
      <div>
        <h1 className="text-2xl font-semibold">{t("nav.cashier", "Kassa")}</h1>
        <p className="text-sm text-muted-foreground">{t("cashier.page.subtitle", "Barcha tushum, rasxot va naqdlik bo‘yicha yaxlit boshqaruv")}</p>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        {(
          [
            ["reception", t("cashier.register.reception", "Qabulxona")],
            ["inpatient", t("cashier.register.inpatient", "Statsionar")],
          ] as const
        ).map(([value, label]) => (
          <Button key={value} size="sm" variant={register === value ? "primary" : "outline"} aria-pressed={register === value} onClick={() => setRegister(value)}>
            {label}
          </Button>
        ))}
        <span className="mx-1 h-6 w-px bg-border" aria-hidden />
        {PERIODS.map((option) => (
          <Button
            key={option.kind}
            size="sm"
            variant={periodKind === option.kind ? "primary" : "outline"}
            aria-pressed={periodKind === option.kind}
            onClick={() => setPeriodKind(option.kind)}
          >
            {t(option.labelKey, option.label)}
          </Button>
        ))}
        {periodKind === "range" && (
          <>
            <input
              type="date"
              className={FIELD_CLASS}
              aria-label={t("cashier.page.period.from", "Sanadan")}
              value={range.from}
              max={range.to || undefined}
              onChange={(event) => setRange({ ...range, from: event.target.value })}
            />
            <input
              type="date"
              className={FIELD_CLASS}
              aria-label={t("cashier.page.period.to", "Sanagacha")}
              value={range.to}
              min={range.from || undefined}
              onChange={(event) => setRange({ ...range, to: event.target.value })}
            />
          </>
        )}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" variant="outline" disabled={exporting} onClick={() => void runExport()}>
          <Download className="h-4 w-4" aria-hidden />
          {t("cashier.page.export.button", "Export")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => setDialog("dayZ")}>
          <FileText className="h-4 w-4" aria-hidden />
          {t("cashier.page.dayZ", "Z-hisobot")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => setDialog("safe")}>
          <Vault className="h-4 w-4" aria-hidden />
          {t("cashier.safe.title", "Seyf")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => setDialog("encash")}>
          <Landmark className="h-4 w-4" aria-hidden />
          {t("cashier.page.encash", "Pulni olish")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => setDialog("refund")}>
          <Undo2 className="h-4 w-4" aria-hidden />
          {t("cashier.page.refund.button", "Vozvrat")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => setDialog("deposit")}>
          <RotateCcw className="h-4 w-4" aria-hidden />
          {t("cashier.page.deposit.title", "Depozit qaytarish")}
        </Button>
        {isAdmin && (
          <Button size="sm" variant="outline" onClick={() => setDialog("adjust")}>
            <Wrench className="h-4 w-4" aria-hidden />
            {t("cashier.page.adjust.button", "Tuzatish")}
          </Button>
        )}
        <Button size="sm" onClick={() => setDialog("expense")}>
          <PlusCircle className="h-4 w-4" aria-hidden />
          {t("cashier.page.expense.button", "Rasxot qo‘shish")}
        </Button>
      </div>
      {/* Keyed by register: a switch forgets the other register's open dialogs. */}
      <ShiftBar key={register} register={register} />
      <KpiCards key={`kpi-${register}`} register={register} onDetail={setDetail} onDrawer={() => setDialog("drawer")} onSafe={() => setDialog("safe")} />
      <div className="flex gap-2 border-b border-border" role="tablist">
        {(
          [
            ["payments", t("cashier.page.tab.payments", "To‘lovlar")],
            ["expenses", t("cashier.page.tab.expenses", "Rasxotlar")],
            ["debtors", t("cashier.page.tab.debtors", "Qarzdorlar")],
          ] as const
        ).map(([value, label]) => (
          <button
            key={value}
            type="button"
            role="tab"
            aria-selected={tab === value}
            className={tab === value ? "border-b-2 border-primary px-3 py-2 text-sm font-semibold" : "px-3 py-2 text-sm text-muted-foreground"}
            onClick={() => setTab(value)}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "payments" && (
        <PaymentsTab register={register} period={period} filter={filter} onFilter={setFilter} clinicName={clinicName} canCancel={isAdmin} />
      )}
      {tab === "expenses" && <ExpensesTab register={register} period={period} />}
      {tab === "debtors" && <DebtorsTab register={register} />}
      <CashFlowWidget register={register} />

      {dialog === "drawer" && <DrawerPanelDialog register={register} onClose={close} />}
      {dialog === "safe" && <SafePanelDialog register={register} onClose={close} />}
      {dialog === "encash" && <EncashDialog register={register} onClose={close} />}
      {dialog === "dayZ" && <DayZReportDialog clinicName={clinicName} onClose={close} />}
      {dialog === "adjust" && <AdjustmentDialog register={register} onClose={close} />}
      {dialog === "expense" && <ExpenseDialog register={register} onClose={close} />}
      {dialog === "refund" && <RefundDialog register={register} onClose={close} />}
      {dialog === "deposit" && <DepositPayoutDialog register={register} onClose={close} />}
      {detail && <KpiDetailDialog request={detail} register={register} onClose={() => setDetail(null)} />}
    </section>
  );
}
