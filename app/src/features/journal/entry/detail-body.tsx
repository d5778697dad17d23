import { cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { dateTimeText } from "../../../lib/uz-moment";
import { MethodText, dash } from "../feed-row-cells";
import type { FeedEntry } from "../feed-types";
import { signedAmountText } from "../money-display";
import { SourcePill } from "../source-pill";
import type { SourcePresentation } from "../source-meta";
import { StatusPill } from "../status-pill";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="grid grid-cols-[10rem_1fr] gap-2 border-b border-border py-1.5 text-sm last:border-b-0">
      <dt className="text-muted-foreground">{label}</dt>
      <dd className="min-w-0 break-words">{children}</dd>
    </div>
  );
}

/** The entry's heading, facts and items. */
export function DetailBody({ entry, meta }: { entry: FeedEntry; meta: SourcePresentation }) {
  const { t } = useTranslation();
  const items = entry.items ?? [];
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2">
        <SourcePill meta={meta} />
        <h2 className="text-lg font-semibold">{t("journal.entry.heading", "Batafsil hisobot")}</h2>
        {entry.is_void && <span className="rounded-full bg-red-100 px-2 py-0.5 text-xs font-medium text-red-700">{t("journal.voided", "Bekor qilingan")}</span>}
      </div>
      <dl className="rounded-md border border-border px-3" data-testid="entry-facts">
        <Row label={t("journal.entry.when", "Sana / Vaqt")}>{dateTimeText(entry.occurred_at)}</Row>
        <Row label={t("journal.col.source", "Bo'lim")}>{entry.department ?? meta.label ?? t("journal.otherSource", "Boshqa")}</Row>
        <Row label={t("journal.col.patient", "Bemor")}>{dash(entry.patient_name)}</Row>
        <Row label={t("journal.col.phone", "Telefon")}>{dash(entry.patient_phone)}</Row>
        <Row label={t("journal.col.doctor", "Shifokor")}>{dash(entry.doctor_name)}</Row>
        <Row label={t("journal.col.cashier", "Kassir")}>{dash(entry.cashier_name)}</Row>
        <Row label={t("journal.entry.method", "To'lov usuli")}><MethodText method={entry.payment_method} /></Row>
        <Row label={t("journal.col.status", "Holat")}><StatusPill status={entry.status} /></Row>
        <Row label={t("journal.col.amount", "Summa")}>
          <span className={cn("font-semibold tabular-nums", entry.amount_uzs < 0 && "text-red-600")} data-testid="entry-amount">
            {t("journal.entry.amount", "{{amount}} so'm", { amount: signedAmountText(entry.amount_uzs) })}
          </span>
        </Row>
      </dl>
      {items.length > 0 && (
        <div className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">{t("journal.entry.items", "Xizmatlar ({{count}})", { count: items.length })}</h3>
          <table className="w-full text-sm" data-testid="entry-items">
            <thead className="text-left text-xs text-muted-foreground">
              <tr>
                <th className="py-1 font-medium">{t("journal.entry.itemName", "Nomi")}</th>
                <th className="py-1 text-right font-medium">{t("journal.entry.itemQty", "Soni")}</th>
                <th className="py-1 text-right font-medium">{t("journal.col.amount", "Summa")}</th>
              </tr>
            </thead>
            <tbody>
              {items.map((item, index) => (
                <tr key={`${item.name}-${index}`} className="border-t border-border">
                  <td className="py-1">{item.name}</td>
                  <td className="py-1 text-right tabular-nums">{item.quantity}</td>
                  <td className="py-1 text-right tabular-nums">{formatUzs(item.amount_uzs)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {entry.diagnosis && <Row label={t("journal.entry.diagnosis", "Kasallik / Diagnoz")}>{entry.diagnosis}</Row>}
      {entry.description && <Row label={t("journal.entry.description", "Tafsilot")}>{entry.description}</Row>}
      {entry.note && <Row label={t("journal.entry.note", "Izoh")}>{entry.note}</Row>}
    </div>
  );
}
