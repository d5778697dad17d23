import { useMutation, useQuery } from "@tanstack/react-query";
import type { CashRegister, CashierKpis } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { Eye, EyeOff } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FormDialog } from "../../components/closable-dialog";
import { PinField } from "../../components/pin-field";
import { useNow } from "../../hooks/use-now";
import { api } from "../../lib/api";
import { messageOr } from "../../lib/error-text";
import { isPinComplete } from "../shifts/pin-digits";
import { CASHIER_KEYS } from "../shifts/query-keys";
import { flowMethodLabel, uzs } from "./cashier-methods";
import type { KpiDetailRequest } from "./kpi-detail-dialog";
import { dayTrendPercent, periodOf } from "./period";
import { conceal, reveal, revealedUntil } from "./revenue-reveal";

const MASK = "••••••• UZS";

function Figure({
  label,
  value,
  tone,
  hint,
  testId,
  onOpen,
}: {
  label: string;
  value: string;
  tone?: "good" | "bad" | "warn" | undefined;
  hint?: ReactNode;
  testId: string;
  onOpen?: () => void;
}) {
  const body = (
    <>
      <span className="text-xs text-muted-foreground">{label}</span>
      <span
        className={cn(
          "text-xl font-semibold tabular-nums",
          tone === "good" && "text-emerald-700 dark:text-emerald-400",
          tone === "bad" && "text-red-600 dark:text-red-400",
          tone === "warn" && "text-amber-600 dark:text-amber-400",
        )}
        data-testid={testId}
      >
        {value}
      </span>
      {hint}
    </>
  );
  return onOpen ? (
    <button type="button" className="flex flex-col items-start gap-1 rounded-xl border border-border bg-card p-4 text-left hover:bg-muted" onClick={onOpen}>
      {body}
    </button>
  ) : (
    <Card className="flex flex-col items-start gap-1 p-4">{body}</Card>
  );
}

function RevealDialog({ register, onDone, onClose }: { register: CashRegister; onDone: () => void; onClose: () => void }) {
  const { t } = useTranslation();
  const [pin, setPin] = useState("");
  const check = useMutation({
    mutationFn: () => api.shifts.verifyActivePin(pin, register),
    onSuccess: () => {
      onDone();
      toast.success(t("cashier.page.reveal.done", "Daromad maydonlari ochildi (5 daqiqa)"));
    },
    onError: (error) => {
      setPin("");
      toast.error(messageOr(error, t("cashier.wrongPin", "Noto'g'ri PIN")));
    },
  });
  const canSend = isPinComplete(pin) && !check.isPending;
  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.page.reveal.title", "Daromadni ko'rsatish")}
      description={t(
        "cashier.page.reveal.hint",
        "Smenani ochgan navbatchining PIN kodini kiriting. 5 daqiqa davomida daromad maydonlari ochiq bo'ladi.",
      )}
      submitLabel={check.isPending ? t("cashier.page.checkingDots", "Tekshirilmoqda...") : t("cashier.page.reveal.open", "Ochish")}
      submitDisabled={!canSend}
      onSubmit={() => check.mutate()}
    >
      <PinField label={t("cashier.shift.pin", "PIN kod")} value={pin} onChange={setPin} autoFocus onEnter={() => canSend && check.mutate()} />
    </FormDialog>
  );
}

/** The page's figures for the register, read every 30 seconds; revenue and profit masked until revealed. */
export function KpiCards({
  register,
  onDetail,
  onDrawer,
  onSafe,
}: {
  register: CashRegister;
  onDetail: (request: KpiDetailRequest) => void;
  onDrawer: () => void;
  onSafe: () => void;
}) {
  const { t } = useTranslation();
  const now = useNow(5_000);
  const [until, setUntil] = useState(revealedUntil);
  const [asking, setAsking] = useState(false);
  const revealed = until > now.getTime();
  const kpis = useQuery({ queryKey: CASHIER_KEYS.kpis(register), queryFn: () => api.cashier.kpis(register), refetchInterval: 30_000 });
  const cash = useQuery({ queryKey: CASHIER_KEYS.cashOnHand(register), queryFn: () => api.cashier.cashOnHand(register), refetchInterval: 30_000 });
  const safe = useQuery({ queryKey: CASHIER_KEYS.safeBalance(register), queryFn: () => api.cashier.safeBalance(register), refetchInterval: 30_000 });
  const k: CashierKpis | undefined = kpis.data;
  const shown = (amount: number | undefined) => (amount === undefined ? "…" : uzs(amount));
  const masked = (amount: number | undefined) => (revealed ? shown(amount) : MASK);
  const month = () => periodOf("month", new Date());
  const trend = k ? dayTrendPercent(k.today_total, k.yesterday_total) : null;
  const cashOnHand = cash.data?.cash_on_hand_uzs;

  return (
    <div className="flex flex-col gap-3" data-testid="kpi-cards">
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Figure
          label={t("cashier.page.kpi.today", "Bugungi tushum")}
          value={shown(k?.today)}
          testId="kpi-today"
          hint={trend !== null && <span className="text-xs text-muted-foreground">{t("cashier.page.kpi.trend", "kun: vs kecha {{percent}}%", { percent: trend })}</span>}
          onOpen={() => onDetail({ metric: "revenue", period: { from: periodOf("today", new Date()).from, to: new Date().toISOString() }, label: t("cashier.page.period.today", "Bugun") })}
        />
        <Figure
          label={t("cashier.page.kpi.monthRevenue", "Oylik tushum")}
          value={masked(k?.month_revenue)}
          testId="kpi-month-revenue"
          onOpen={() => (revealed ? onDetail({ metric: "revenue", period: month(), label: t("cashier.page.kpi.thisMonth", "Joriy oy") }) : setAsking(true))}
        />
        <Figure
          label={t("cashier.page.kpi.monthExpenses", "Oylik rasxot")}
          value={shown(k?.month_expenses)}
          testId="kpi-month-expenses"
          onOpen={() => onDetail({ metric: "expenses", period: month(), label: t("cashier.page.kpi.thisMonth", "Joriy oy") })}
        />
        <Figure
          label={t("cashier.page.kpi.monthProfit", "Oylik sof foyda")}
          value={masked(k?.month_profit)}
          tone={revealed && k ? (k.month_profit >= 0 ? "good" : "bad") : "bad"}
          testId="kpi-month-profit"
          onOpen={() => (revealed ? onDetail({ metric: "profit", period: month(), label: t("cashier.page.kpi.thisMonth", "Joriy oy") }) : setAsking(true))}
        />
      </div>
      <div>
        {revealed ? (
          <Button
            size="sm"
            variant="outline"
            onClick={() => {
              conceal();
              setUntil(0);
              toast.success(t("cashier.page.reveal.hidden", "Daromad maydonlari yashirildi"));
            }}
          >
            <EyeOff className="h-4 w-4" aria-hidden />
            {t("cashier.page.reveal.hide", "Yashirish")}
          </Button>
        ) : (
          <Button size="sm" variant="outline" onClick={() => setAsking(true)}>
            <Eye className="h-4 w-4" aria-hidden />
            {t("cashier.page.reveal.show", "Daromadni ko'rsatish (PIN)")}
          </Button>
        )}
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        <Figure
          label={t("cashier.page.kpi.cashOnHand", "Seyfga o'tmagan naqd")}
          value={shown(cashOnHand)}
          tone={cashOnHand !== undefined && cashOnHand > 0 ? "warn" : undefined}
          testId="kpi-cash-on-hand"
          onOpen={onDrawer}
        />
        <Figure label={t("cashier.page.kpi.safe", "Seyfdagi pul")} value={shown(safe.data?.safe_balance_uzs)} testId="kpi-safe" onOpen={onSafe} />
        <Figure label={t("cashier.page.kpi.openShifts", "Ochiq smenalar")} value={k ? String(k.open_shifts) : "…"} testId="kpi-open-shifts" />
        <Figure
          label={t("cashier.page.kpi.pharmacyDebt", "Dorixona qarzi")}
          value={shown(k?.pharmacy_debt)}
          tone={k && k.pharmacy_debt > 0 ? "bad" : undefined}
          testId="kpi-pharmacy-debt"
        />
        <Figure
          label={t("cashier.page.kpi.inpatientDebt", "Statsionar qarzi")}
          value={shown(k?.inpatient_debt)}
          tone={k && k.inpatient_debt > 0 ? "bad" : undefined}
          testId="kpi-inpatient-debt"
          onOpen={() => onDetail({ metric: "inpatient_debt", period: month(), label: t("cashier.page.kpi.debtors", "Qarzdor bemorlar") })}
        />
      </div>
      <Card className="flex flex-wrap items-center gap-2 p-3 text-sm">
        <span className="font-medium">{t("cashier.page.kpi.methodsToday", "Bugungi to‘lov usullari")}</span>
        {k && Object.keys(k.by_payment_method_today).length === 0 && (
          <span className="text-muted-foreground">{t("cashier.page.kpi.noPayments", "Hali to‘lovlar yo‘q")}</span>
        )}
        {Object.entries(k?.by_payment_method_today ?? {}).map(([method, amount]) => (
          <span key={method} className="rounded-full border border-border px-2 py-0.5 tabular-nums" data-testid="method-badge">
            {`${flowMethodLabel(method, t)}: ${uzs(amount)}`}
          </span>
        ))}
      </Card>
      {asking && (
        <RevealDialog
          register={register}
          onClose={() => setAsking(false)}
          onDone={() => {
            setUntil(reveal(Date.now()));
            setAsking(false);
          }}
        />
      )}
    </div>
  );
}
