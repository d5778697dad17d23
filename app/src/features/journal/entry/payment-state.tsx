import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { paymentMethodLabel } from "../../../lib/payment-method-labels";
import { debtLabelIsPending } from "./entry-edit";
import type { TransactionDetail } from "./transaction-detail";

/** "To'lov holati": total, paid and debt; a debt explains itself when opened. */
export function PaymentState({ tx, onEdit, onReprint, onDelete }: { tx: TransactionDetail; onEdit: () => void; onReprint: () => void; onDelete: () => void }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const cell = (label: string, amount: number, testId: string) => (
    <div className="flex flex-col">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="font-semibold tabular-nums" data-testid={testId}>{t("journal.entry.amount", "{{amount}} so'm", { amount: formatUzs(amount) })}</span>
    </div>
  );
  const debtLabel = debtLabelIsPending(tx.status) ? t("journal.entry.debtPending", "Qarz (kutilmoqda)") : t("journal.entry.debt", "Qarz");
  return (
    <div className="flex flex-col gap-2 rounded-md border border-border p-3">
      <h3 className="text-sm font-semibold">{t("journal.entry.paymentState", "To'lov holati")}</h3>
      <div className="grid grid-cols-3 gap-3">
        {cell(t("journal.entry.total", "Jami"), tx.total_uzs, "entry-total")}
        {cell(t("journal.entry.paid", "To'langan"), tx.paid_uzs, "entry-paid")}
        {tx.debt_uzs > 0 ? (
          <button type="button" className="text-left" title={t("journal.entry.whyDebt", "Sababni ko'rish")} onClick={() => setOpen((value) => !value)}>
            <span className="block text-xs text-red-600">{debtLabel}</span>
            <span className="font-semibold tabular-nums text-red-600" data-testid="entry-debt">
              {t("journal.entry.amount", "{{amount}} so'm", { amount: formatUzs(tx.debt_uzs) })}
            </span>
          </button>
        ) : (
          cell(debtLabel, tx.debt_uzs, "entry-debt")
        )}
      </div>
      {open && (
        <div className="flex flex-col gap-2 rounded-md bg-muted p-3 text-sm">
          <p>
            {t(
              "journal.entry.debtWhy",
              "Nega kutilmoqda: bu summa to'lov vaqtida qarzga yozilgan (to'lov usuli: {{method}}). Bemor qarzdorlar ro'yxatida turadi.",
              { method: paymentMethodLabel(tx.payment_method) },
            )}
          </p>
          <div className="flex flex-wrap gap-2">
            <button type="button" className="text-primary underline" onClick={onEdit}>{t("journal.entry.edit", "Tahrirlash")}</button>
            <button type="button" className="text-primary underline" onClick={onReprint}>{t("journal.entry.reprintShort", "Repchek")}</button>
            <button type="button" className="text-red-600 underline" onClick={onDelete}>{t("journal.entry.hardDelete", "Hard delete")}</button>
          </div>
        </div>
      )}
    </div>
  );
}
