import type { DoctorDashboard } from "@tulpor/api-client";
import { useTranslation } from "react-i18next";
import { currency } from "../reception/money-text";

function Widget({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div className="flex flex-col rounded-md border border-border bg-card px-3 py-1.5">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="text-sm font-semibold tabular-nums" data-testid={testId}>
        {value}
      </span>
    </div>
  );
}

/** Today's figures of the doctor: income, patients served, lab orders and notes still open. */
export function HeaderWidgets({ dashboard }: { dashboard: DoctorDashboard }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-wrap gap-2" data-testid="doctor-widgets">
      <Widget label={t("doctor.widgets.income", "Bugungi tushum")} value={currency(dashboard.today_income_uzs)} testId="widget-income" />
      <Widget label={t("doctor.widgets.served", "Qabul qilingan")} value={String(dashboard.queue.served_today)} testId="widget-served" />
      <Widget label={t("doctor.widgets.pendingLab", "Lab kutilmoqda")} value={String(dashboard.pending_lab)} testId="widget-lab" />
      <Widget label={t("doctor.widgets.reports", "Hisobotlar")} value={String(dashboard.pending_reports)} testId="widget-reports" />
    </div>
  );
}
