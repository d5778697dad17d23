import { useQuery } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { Button } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { api } from "../../lib/api";
import { DebtPaymentDialog, type Debtor } from "./debt-payment-dialog";
import { Pager, usePage } from "./pager";

/** "Qarzdorlar": patients who owe, each with "Qarz to'lash". */
export function DebtorsTab({ register }: { register: CashRegister }) {
  const { t } = useTranslation();
  const [paying, setPaying] = useState<Debtor | null>(null);
  const list = useQuery({ queryKey: ["cashier", "debtors"], queryFn: () => api.cashier.debtors() });
  const rows = list.data ?? [];
  const page = usePage(rows);
  const total = rows.reduce((sum, row) => sum + row.debt_uzs, 0);
  if (list.isSuccess && rows.length === 0) {
    return <EmptyState title={t("cashier.page.debtors.empty", "Qarzdor bemor yo'q")} hint={t("cashier.page.debtors.emptyHint", "Barcha bemor hisoblari yopiq")} />;
  }
  return (
    <div className="flex flex-col gap-3" data-testid="debtors-tab">
      <div className="flex items-center justify-between">
        <h3 className="font-semibold">{t("cashier.page.debtors.title", "Qarzdor bemorlar ({{count}})", { count: rows.length })}</h3>
        <span className="text-sm font-medium text-red-600">{t("cashier.page.debtors.total", "Jami qarz: {{amount}} so'm", { amount: formatUzs(total) })}</span>
      </div>
      <table className="w-full text-sm">
        <thead className="text-left text-muted-foreground">
          <tr>
            <th className="py-2">{t("cashier.page.col.patient", "Bemor")}</th>
            <th>{t("cashier.page.col.phone", "Telefon")}</th>
            <th className="text-right">{t("cashier.page.col.debt", "Qarz")}</th>
            <th className="text-right">{t("cashier.page.col.action", "Amal")}</th>
          </tr>
        </thead>
        <tbody>
          {page.rows.map((row) => (
            <tr key={row.id} className="border-t border-border">
              <td className="py-2 font-medium">{row.full_name}</td>
              <td>{row.phone || "—"}</td>
              <td className="text-right tabular-nums text-red-600">{formatUzs(row.debt_uzs)}</td>
              <td className="text-right">
                <Button size="sm" variant="outline" onClick={() => setPaying(row)}>
                  {t("cashier.page.debtors.pay", "Qarz to'lash")}
                </Button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <Pager page={page.page} pages={page.pages} setPage={page.setPage} />
      {paying && <DebtPaymentDialog key={paying.id} debtor={paying} register={register} onClose={() => setPaying(null)} />}
    </div>
  );
}
