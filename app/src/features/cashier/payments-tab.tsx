import { useQuery } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { Button, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { Ban, Printer } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { receiptDateText } from "../reception/receipt";
import { flowMethodLabel, isOutflow, kindLabel, signedRowAmount } from "./cashier-methods";
import { Pager, usePage } from "./pager";
import type { Period } from "./period";
import { reprintPayment } from "./reprint";
import { VoidDialog, type VoidTarget } from "./void-dialog";
import { api } from "../../lib/api";

/** The method filter of the payments tab; "" is every method. */
export const PAYMENT_FILTERS = [
  { code: "", labelKey: "cashier.page.payments.all", label: "Barchasi" },
  { code: "cash", labelKey: "cashier.page.payments.cash", label: "Naqd" },
  { code: "card", labelKey: "cashier.page.payments.card", label: "Plastik" },
  { code: "click", labelKey: "cashier.page.payments.click", label: "Click" },
  { code: "payme", labelKey: "cashier.page.payments.payme", label: "Payme" },
  { code: "transfer", labelKey: "cashier.page.payments.transfer", label: "O‘tkazma" },
] as const;

export interface PaymentsFilter {
  method: string;
  search: string;
  includeVoid: boolean;
}

/** "To‘lovlar": the period's payments with reprint and (for administrators) cancellation. */
export function PaymentsTab({
  register,
  period,
  filter,
  onFilter,
  clinicName,
  canCancel,
}: {
  register: CashRegister;
  period: Period;
  filter: PaymentsFilter;
  onFilter: (filter: PaymentsFilter) => void;
  clinicName: string;
  canCancel: boolean;
}) {
  const { t } = useTranslation();
  const [voiding, setVoiding] = useState<VoidTarget | null>(null);
  const search = filter.search.trim();
  const list = useQuery({
    queryKey: ["cashier", "transactions", register, period.from, period.to, filter.method, search, filter.includeVoid],
    queryFn: () =>
      api.cashier.transactions({
        from: period.from,
        to: period.to,
        register,
        ...(filter.method === "" ? {} : { method: filter.method }),
        ...(search === "" ? {} : { search }),
        include_void: filter.includeVoid,
      }),
    refetchInterval: 20_000,
  });
  const rows = list.data ?? [];
  const page = usePage(rows);

  return (
    <div className="flex flex-col gap-3" data-testid="payments-tab">
      <div className="flex flex-wrap items-center gap-2">
        {PAYMENT_FILTERS.map((option) => (
          <Button
            key={option.code}
            size="sm"
            variant={filter.method === option.code ? "primary" : "outline"}
            aria-pressed={filter.method === option.code}
            onClick={() => onFilter({ ...filter, method: option.code })}
          >
            {t(option.labelKey, option.label)}
          </Button>
        ))}
        <input
          className={cn(FIELD_CLASS, "w-64")}
          aria-label={t("cashier.page.payments.search", "Bemor ismi / telefon / ID boshi")}
          placeholder={t("cashier.page.payments.search", "Bemor ismi / telefon / ID boshi")}
          value={filter.search}
          onChange={(event) => onFilter({ ...filter, search: event.target.value })}
        />
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={filter.includeVoid} onChange={(event) => onFilter({ ...filter, includeVoid: event.target.checked })} />
          {t("cashier.page.payments.includeVoid", "Bekor qilinganlarni ko'rsatish")}
        </label>
        <span className="ml-auto text-sm text-muted-foreground">{t("cashier.page.payments.found", "Topildi: {{count}}", { count: rows.length })}</span>
      </div>
      {list.isSuccess && rows.length === 0 ? (
        <EmptyState title={t("cashier.page.payments.empty", "Bo‘lim bo‘sh")} hint={t("cashier.page.payments.emptyHint", "Ushbu filter uchun to‘lovlar yo‘q")} />
      ) : (
        <ul className="flex flex-col divide-y divide-border rounded-xl border border-border">
          {page.rows.map((row) => (
            <li key={row.id} className={cn("flex items-center gap-3 px-4 py-3", row.is_void && "opacity-50")} data-testid="payment-row">
              <div className="min-w-0 flex-1">
                <p className={cn("truncate font-medium", row.is_void && "line-through")}>
                  {t("cashier.page.payments.rowTitle", "{{name}} · {{count}} xizmat", {
                    name: row.patient?.full_name || t("cashier.page.payments.noClient", "Mijoz yoʻq"),
                    count: row.items.length,
                  })}
                  {row.is_void && (
                    <span className="ml-2 rounded-full bg-red-100 px-2 py-0.5 text-xs text-red-700">{t("cashier.page.payments.voided", "Bekor qilingan")}</span>
                  )}
                </p>
                <p className="text-xs text-muted-foreground">
                  {[receiptDateText(new Date(row.created_at)), row.payment_method ? flowMethodLabel(row.payment_method, t) : "—", kindLabel(row.kind, t)].join(" · ")}
                </p>
              </div>
              <span className={cn("font-semibold tabular-nums", isOutflow(row) ? "text-red-600" : "text-emerald-700")}>{signedRowAmount(row)}</span>
              {!row.is_void && row.kind !== "refund" && (
                <Button
                  size="icon"
                  variant="ghost"
                  title={t("cashier.page.payments.reprint", "Chekni qayta chop etish")}
                  aria-label={t("cashier.page.payments.reprint", "Chekni qayta chop etish")}
                  onClick={() => void reprintPayment(row, clinicName)}
                >
                  <Printer className="h-4 w-4" aria-hidden />
                </Button>
              )}
              {!row.is_void && canCancel && (
                <Button
                  size="icon"
                  variant="ghost"
                  title={t("cashier.page.payments.cancel", "Bekor qilish")}
                  aria-label={t("cashier.page.payments.cancel", "Bekor qilish")}
                  onClick={() => setVoiding({ id: row.id, amount_uzs: row.amount_uzs, patientName: row.patient?.full_name ?? null })}
                >
                  <Ban className="h-4 w-4" aria-hidden />
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
      <Pager page={page.page} pages={page.pages} setPage={page.setPage} />
      {voiding && <VoidDialog target={voiding} register={register} onClose={() => setVoiding(null)} />}
    </div>
  );
}
