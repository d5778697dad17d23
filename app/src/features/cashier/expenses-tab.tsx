import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { Button, ConfirmDialog } from "@tulpor/ui-web";
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { refreshCashierReads } from "../shifts/query-keys";
import { uzs } from "./cashier-methods";
import { Pager, usePage } from "./pager";
import { periodDays, type Period } from "./period";

interface ExpenseRow {
  id: string;
  amount_uzs: number;
  description?: string | null;
  expense_date: string;
  payment_method?: string | null;
  category?: { name_i18n?: Record<string, string> | null } | null;
}

/** A listed expense's category name: "uz-Latn", else "uz", else "Umumiy". */
function expenseCategory(row: ExpenseRow, fallback: string): string {
  return row.category?.name_i18n?.["uz-Latn"] || row.category?.name_i18n?.uz || fallback;
}

/** "Rasxotlar": the period's expenses; a removal keeps the record for audit and takes it off the list. */
export function ExpensesTab({ register, period }: { register: CashRegister; period: Period }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const days = periodDays(period);
  const [removing, setRemoving] = useState<ExpenseRow | null>(null);
  const list = useQuery({
    queryKey: ["cashier", "expenses", register, days.from, days.to],
    queryFn: () => api.cashier.expenses({ from: days.from, to: days.to, register }),
  });
  const cancel = useMutation({
    mutationFn: (id: string) => api.cashier.voidExpense(id),
    onSuccess: async () => {
      setRemoving(null);
      await refreshCashierReads(queryClient, true);
    },
    // The row stays; the cashier is told why.
    onError: (error) => toastError(error),
  });
  const rows: ExpenseRow[] = list.data ?? [];
  const page = usePage(rows);
  const general = t("cashier.page.expenses.general", "Umumiy");

  if (list.isSuccess && rows.length === 0) {
    return <EmptyState title={t("cashier.page.expenses.empty", "Rasxotlar yo‘q")} hint={t("cashier.page.expenses.emptyHint", "Yuqoridagi tugma orqali qo‘shing")} />;
  }
  return (
    <div className="flex flex-col gap-3" data-testid="expenses-tab">
      <ul className="flex flex-col divide-y divide-border rounded-xl border border-border">
        {page.rows.map((row) => (
          <li key={row.id} className="flex items-center gap-3 px-4 py-3" data-testid="expense-row">
            <div className="min-w-0 flex-1">
              <p className="truncate font-medium">{expenseCategory(row, general)}</p>
              <p className="text-xs text-muted-foreground">
                {`${row.expense_date} · ${row.payment_method || t("cashier.page.expenses.cash", "naqd")}`}
                {row.description ? ` · ${row.description}` : ""}
              </p>
            </div>
            <span className="font-semibold tabular-nums text-red-600">-{uzs(row.amount_uzs)}</span>
            <Button
              size="icon"
              variant="ghost"
              aria-label={t("cashier.page.expenses.remove", "Rasxotni bekor qilish")}
              title={t("cashier.page.expenses.remove", "Rasxotni bekor qilish")}
              onClick={() => setRemoving(row)}
            >
              <Trash2 className="h-4 w-4" aria-hidden />
            </Button>
          </li>
        ))}
      </ul>
      <Pager page={page.page} pages={page.pages} setPage={page.setPage} />
      {removing && (
        <ConfirmDialog
          open
          onOpenChange={(open) => {
            if (!open) setRemoving(null);
          }}
          title={t("cashier.page.expenses.remove", "Rasxotni bekor qilish")}
          message={t(
            "cashier.page.expenses.removeText",
            "{{category}} — {{amount}} — rasxotni bekor qilmoqchimisiz? Yozuv audit uchun bazada saqlanadi, lekin ro‘yxatdan olib tashlanadi.",
            { category: expenseCategory(removing, general), amount: uzs(removing.amount_uzs) },
          )}
          cancelLabel={t("cashier.page.no", "Yo‘q")}
          confirmLabel={t("cashier.page.void.send", "Ha, bekor qilish")}
          onConfirm={() => cancel.mutate(removing.id)}
        />
      )}
    </div>
  );
}
