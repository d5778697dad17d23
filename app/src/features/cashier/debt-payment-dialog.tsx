import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { Button, TextField } from "@tulpor/ui-web";
import { formatUzs, readAmount } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FormDialog } from "../../components/closable-dialog";
import { MoneyField } from "../../components/money-field";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { CashChange } from "../payments/cash-change";
import { refreshCashierReads } from "../shifts/query-keys";
import { MethodSelect, rememberMethod, rememberedMethod } from "./method-select";

export interface Debtor {
  id: string;
  full_name: string;
  debt_uzs: number;
}

/** "Qarz to'lash — <name>": a payment of an old debt; beyond the debt it goes to the deposit. */
export function DebtPaymentDialog({ debtor, register, onClose }: { debtor: Debtor; register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [amountText, setAmountText] = useState(String(debtor.debt_uzs));
  const [method, setMethod] = useState(rememberedMethod("debt"));
  const [notes, setNotes] = useState("");
  const reading = readAmount(amountText);
  const amount = reading.ok ? reading.value : 0;

  const pay = useMutation({
    mutationFn: () =>
      api.cashier.debtPayment({
        patient_id: debtor.id,
        amount_uzs: amount,
        payment_method: method,
        ...(notes.trim() === "" ? {} : { notes: notes.trim() }),
        register,
      }),
    onSuccess: async () => {
      toast.success(t("cashier.page.debt.done", "Qarz to'landi"));
      rememberMethod("debt", method);
      onClose();
      await refreshCashierReads(queryClient, true);
    },
    onError: (error) => toastError(error),
  });

  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.page.debt.title", "Qarz to'lash — {{name}}", { name: debtor.full_name })}
      submitLabel={pay.isPending ? t("cashier.page.saving", "Saqlanmoqda...") : t("cashier.page.debt.send", "To'lash")}
      submitDisabled={amount <= 0 || pay.isPending}
      onSubmit={() => pay.mutate()}
    >
      <p className="text-sm">{t("cashier.page.debt.current", "Joriy qarz: {{amount}} so'm", { amount: formatUzs(debtor.debt_uzs) })}</p>
      <div className="flex items-end gap-2">
        <MoneyField className="flex-1" label={t("cashier.page.debt.amount", "Summa (so'm)")} value={amountText} reading={reading} onChange={setAmountText} />
        <Button variant="outline" onClick={() => setAmountText(String(debtor.debt_uzs))}>
          {t("cashier.page.debt.full", "To'liq")}
        </Button>
      </div>
      {amount > 0 && amount < debtor.debt_uzs && (
        <p className="text-sm text-amber-700 dark:text-amber-400">
          {t("cashier.page.debt.partial", "Qisman to'lov. Qoldiq qarz: {{amount}} so'm", { amount: formatUzs(debtor.debt_uzs - amount) })}
        </p>
      )}
      {amount > debtor.debt_uzs && (
        <p className="text-sm text-emerald-700 dark:text-emerald-400">
          {t("cashier.page.debt.over", "Ortiqcha to'lov. Bemor depozitiga +{{amount}} so'm qo'shiladi.", { amount: formatUzs(amount - debtor.debt_uzs) })}
        </p>
      )}
      <MethodSelect label={t("cashier.page.debt.method", "To'lov usuli")} value={method} onChange={setMethod} />
      {method === "cash" && amount > 0 && <CashChange due={amount} />}
      <TextField
        label={t("cashier.page.debt.notes", "Izoh")}
        placeholder={t("cashier.page.debt.notesPlaceholder", "Ixtiyoriy")}
        value={notes}
        onChange={(event) => setNotes(event.target.value)}
      />
    </FormDialog>
  );
}
