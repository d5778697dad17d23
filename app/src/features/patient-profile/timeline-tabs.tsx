import type { PatientTimeline } from "@tulpor/api-client";
import { cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { yearMonthDayText } from "../../lib/uz-moment";

type TabKey = "visits" | "lab" | "rx" | "payments" | "stays";

interface Column {
  label: string;
  cell: (row: Record<string, unknown>) => ReactNode;
}

const text = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value : "—");
const date = (value: unknown) => yearMonthDayText(typeof value === "string" ? value : null);
const badge = (value: unknown) => <span className="rounded-full bg-muted px-2 py-0.5 text-xs">{text(value)}</span>;

/** The five lists of the timeline, one tab each, the first open at start. */
export function TimelineTabs({ timeline }: { timeline: PatientTimeline | undefined }) {
  const { t } = useTranslation();
  const money = (value: unknown) => (typeof value === "number" ? t("journal.entry.amount", "{{amount}} so'm", { amount: formatUzs(value) }) : "—");
  const [tab, setTab] = useState<TabKey>("visits");
  const dateCol = (key: string): Column => ({ label: t("patientProfile.col.date", "Sana"), cell: (row) => date(row[key]) });
  const statusCol: Column = { label: t("patientProfile.col.status", "Holat"), cell: (row) => badge(row.status) };

  const tabs: Record<TabKey, { label: string; rows: readonly Record<string, unknown>[]; columns: Column[]; emptyTitle: string; emptyText: string }> = {
    visits: {
      label: t("patientProfile.tab.visits", "Tashriflar"),
      rows: timeline?.appointments ?? [],
      columns: [dateCol("scheduled_at"), { label: t("patientProfile.col.service", "Xizmat"), cell: (row) => text(row.service_name_snapshot) }, statusCol],
      emptyTitle: t("patientProfile.empty.visits", "Tashrif yo'q"),
      emptyText: t("patientProfile.empty.visitsText", "Bemorda tashrif yozuvi yo'q"),
    },
    lab: {
      label: t("patientProfile.tab.lab", "Tahlillar"),
      rows: timeline?.lab_orders ?? [],
      columns: [dateCol("created_at"), statusCol, { label: t("patientProfile.col.amount", "Summa"), cell: (row) => money(row.total_uzs) }],
      emptyTitle: t("patientProfile.empty.lab", "Tahlil yo'q"),
      emptyText: t("patientProfile.empty.labText", "Bemorda tahlil buyurtmasi yo'q"),
    },
    rx: {
      label: t("patientProfile.tab.rx", "Retseptlar"),
      rows: timeline?.prescriptions ?? [],
      columns: [dateCol("created_at"), { label: t("patientProfile.col.rxNumber", "Retsept №"), cell: (row) => text(row.rx_number) }, statusCol],
      emptyTitle: t("patientProfile.empty.rx", "Retsept yo'q"),
      emptyText: t("patientProfile.empty.rxText", "Bemorda retsept yozuvi yo'q"),
    },
    payments: {
      label: t("patientProfile.tab.payments", "To'lovlar"),
      rows: timeline?.transactions ?? [],
      columns: [
        dateCol("created_at"),
        { label: t("patientProfile.col.kind", "Turi"), cell: (row) => text(row.kind) },
        { label: t("patientProfile.col.amount", "Summa"), cell: (row) => money(row.amount_uzs) },
      ],
      emptyTitle: t("patientProfile.empty.payments", "To'lov yo'q"),
      emptyText: t("patientProfile.empty.paymentsText", "Bemorda to'lov yozuvi yo'q"),
    },
    stays: {
      label: t("patientProfile.tab.stays", "Statsionar"),
      rows: timeline?.inpatient_stays ?? [],
      columns: [
        { label: t("patientProfile.col.admitted", "Yotqizilgan"), cell: (row) => date(row.admitted_at) },
        { label: t("patientProfile.col.discharged", "Chiqarilgan"), cell: (row) => date(row.discharged_at) },
        statusCol,
      ],
      emptyTitle: t("patientProfile.empty.stays", "Statsionar yo'q"),
      emptyText: t("patientProfile.empty.staysText", "Bemorda statsionar yozuvi yo'q"),
    },
  };
  const current = tabs[tab];

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap gap-1 border-b border-border" role="tablist">
        {(Object.keys(tabs) as TabKey[]).map((key) => (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={tab === key}
            onClick={() => setTab(key)}
            className={cn("-mb-px border-b-2 px-3 py-2 text-sm", tab === key ? "border-primary font-medium" : "border-transparent text-muted-foreground")}
          >
            {tabs[key].label}
          </button>
        ))}
      </div>
      {current.rows.length === 0 ? (
        <EmptyState title={current.emptyTitle} hint={current.emptyText} />
      ) : (
        <table className="w-full text-sm" role="tabpanel">
          <thead className="text-left text-xs text-muted-foreground">
            <tr>{current.columns.map((column) => <th key={column.label} className="px-2 py-2 font-medium">{column.label}</th>)}</tr>
          </thead>
          <tbody>
            {current.rows.map((row, index) => (
              <tr key={text(row.id) + String(index)} className="border-t border-border">
                {current.columns.map((column) => <td key={column.label} className="px-2 py-2">{column.cell(row)}</td>)}
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
