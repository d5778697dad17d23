import { moneyUnit } from "@tulpor/i18n";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CashRegister, SafeEntry } from "@tulpor/api-client";
import { TextField } from "@tulpor/ui-web";
import { formatUzs, readAmount } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { refreshCashierReads } from "./query-keys";
import { toastError } from "../../lib/toast-error";
import { FormDialog } from "../../components/closable-dialog";
import { MoneyField } from "../../components/money-field";

const MIN_REASON_LENGTH = 3;

export interface SafeDepositDialogProps {
  register: CashRegister;
  /** The manual deposit being edited; a new deposit when absent. */
  entry?: SafeEntry;
  onClose: () => void;
}

/** "Seyfga pul qo'shish" and "Yozuvni tahrirlash": a manual deposit's amount and reason. */
export function SafeDepositDialog({ register, entry, onClose }: SafeDepositDialogProps) {
  const { t, i18n } = useTranslation();
  const queryClient = useQueryClient();
  const [amountText, setAmountText] = useState(entry ? String(entry.amount_uzs) : "");
  const [reason, setReason] = useState(entry?.reason ?? "");
  const amountReading = readAmount(amountText);
  const amount = amountReading.ok ? amountReading.value : 0;
  const valid = amountReading.ok && amount > 0 && reason.trim().length >= MIN_REASON_LENGTH;

  const save = useMutation({
    mutationFn: async (): Promise<void> => {
      if (!amountReading.ok) throw new Error(amountReading.message);
      if (entry) await api.cashier.updateSafeDeposit(entry.ref_id, { amount_uzs: amount, reason: reason.trim() });
      else await api.cashier.addSafeDeposit({ amount_uzs: amount, reason: reason.trim(), register });
    },
    onSuccess: async () => {
      toast.success(
        entry
          ? t("cashier.safe.updated", "Yozuv yangilandi")
          : t("cashier.safe.added", "{{amount}} so'm seyfga qo'shildi", { amount: formatUzs(amount) }),
      );
      onClose();
      await refreshCashierReads(queryClient);
    },
    onError: (error) => toastError(error),
  });

  return (
    <FormDialog
      onClose={onClose}
      title={entry ? t("cashier.safe.editTitle", "Yozuvni tahrirlash") : t("cashier.safe.addTitle", "Seyfga pul qo'shish")}
      {...(entry
        ? {}
        : {
            description: t(
              "cashier.safe.addHint",
              "Inkasatsiya'dan tashqari qo'lda pul kiritish (masalan, eski naqd yoki egasidan).",
            ),
          })}
      submitLabel={entry ? t("cashier.safe.save", "Saqlash") : t("cashier.safe.add", "Qo'shish")}
      submitDisabled={!valid || save.isPending}
      onSubmit={() => save.mutate()}
    >
      <div className="flex flex-col gap-1">
        <MoneyField
          label={t("cashier.safe.amount", "Summa (so'm)")}
          placeholder="500000"
          value={amountText}
          reading={amountReading}
          onChange={setAmountText}
        />
        {amount > 0 && (
          <p className="text-xs text-emerald-600 tabular-nums dark:text-emerald-400">{`+${formatUzs(amount)} ${moneyUnit(i18n.language)}`}</p>
        )}
      </div>
      <TextField
        label={entry ? t("cashier.safe.reasonShort", "Sabab") : t("cashier.safe.reason", "Sabab (majburiy, kamida 3 belgi)")}
        placeholder={t("cashier.safe.reasonPlaceholder", "Masalan: klinika egasidan yangi qo'shildi")}
        value={reason}
        onChange={(event) => setReason(event.target.value)}
      />
    </FormDialog>
  );
}
