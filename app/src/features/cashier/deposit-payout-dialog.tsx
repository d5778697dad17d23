import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { TextField, cn } from "@tulpor/ui-web";
import { formatUzs, readAmount } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FormDialog } from "../../components/closable-dialog";
import { MoneyField } from "../../components/money-field";
import { PinField } from "../../components/pin-field";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { PatientPicker } from "../reception/patients/patient-picker";
import { isPinComplete } from "../shifts/pin-digits";
import { refreshCashierReads } from "../shifts/query-keys";
import { MethodSelect, rememberMethod, rememberedMethod } from "./method-select";
import { SourcePicker, type CashierSource } from "./source-picker";

/** "Depozit qaytarish": cash out of a patient's deposit, at most its balance. */
export function DepositPayoutDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [patient, setPatient] = useState<{ id: string | null; name: string }>({ id: null, name: "" });
  const [amountText, setAmountText] = useState("");
  const [method, setMethod] = useState(rememberedMethod("deposit"));
  const [reason, setReason] = useState("");
  const [source, setSource] = useState<CashierSource>("cash_drawer");
  const [pin, setPin] = useState("");
  const reading = readAmount(amountText);
  const amount = Math.max(0, reading.ok ? reading.value : 0);

  const balanceRead = useQuery({
    queryKey: ["cashier", "patient-balance", patient.id],
    queryFn: () => api.cashier.patientBalance(patient.id ?? ""),
    enabled: patient.id !== null,
  });
  const balance = balanceRead.data?.balance_uzs ?? 0;
  const overBalance = balanceRead.data !== undefined && amount > balance;

  const payout = useMutation({
    mutationFn: async () => {
      if (patient.id === null) throw new Error("patient");
      // Cash leaves the drawer or the safe: the shift's PIN first.
      await api.shifts.verifyActivePin(pin, register);
      return api.cashier.depositWithdraw({
        patient_id: patient.id,
        amount_uzs: amount,
        payment_method: method,
        ...(reason.trim() === "" ? {} : { reason: reason.trim() }),
        source,
        register,
      });
    },
    onSuccess: async (result) => {
      toast.success(t("cashier.page.deposit.done", "Qaytarildi. Yangi balans: {{amount}} so'm", { amount: formatUzs(result.new_balance_uzs) }));
      rememberMethod("deposit", method);
      onClose();
      await refreshCashierReads(queryClient, true);
    },
    onError: (error) => {
      setPin("");
      toastError(error, t("cashier.wrongPin", "Noto'g'ri PIN"));
    },
  });

  const canSend =
    patient.id !== null && balanceRead.data !== undefined && balance > 0 && amount > 0 && !overBalance && isPinComplete(pin) && !payout.isPending;
  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.page.deposit.title", "Depozit qaytarish")}
      description={t(
        "cashier.page.deposit.hint",
        "Bemor depozit hisobidan naqd pul chiqarish. Bemor balansi kamayadi va kassadan chiqim qilinadi.",
      )}
      submitLabel={t("cashier.page.refund.send", "Qaytarish")}
      submitDisabled={!canSend}
      onSubmit={() => payout.mutate()}
    >
      <div className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.refund.patient", "Bemor *")}
        <PatientPicker
          value={patient.id}
          label={patient.name}
          placeholder={t("cashier.page.patientSearch", "Bemor F.I.O. yoki telefon...")}
          onChange={(id, name) => setPatient({ id, name })}
        />
      </div>
      {balanceRead.data !== undefined && (
        <div
          className={cn(
            "rounded-lg px-3 py-2 text-sm",
            balance > 0 ? "bg-emerald-100 text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-300" : "bg-red-100 text-red-800 dark:bg-red-900/40 dark:text-red-300",
          )}
          data-testid="deposit-balance"
        >
          {t("cashier.page.deposit.balance", "Joriy balans: {{amount}} so'm", { amount: formatUzs(balance) })}
          {balance <= 0 && <p>{t("cashier.page.deposit.empty", "Bemor depozit hisobi bo'sh yoki qarzdor.")}</p>}
        </div>
      )}
      <MoneyField label={t("cashier.page.deposit.amount", "Summa (so'm)")} placeholder="50000" value={amountText} reading={reading} onChange={setAmountText} />
      {overBalance && (
        <p className="text-xs text-red-600 dark:text-red-400" role="alert">
          {t("cashier.page.deposit.over", "Balansdan oshib ketdi (maks {{amount}} so'm)", { amount: formatUzs(balance) })}
        </p>
      )}
      <MethodSelect label={t("cashier.page.refund.method", "To'lov turi *")} value={method} onChange={setMethod} />
      <TextField
        label={t("cashier.page.deposit.reason", "Sabab (ixtiyoriy)")}
        placeholder={t("cashier.page.deposit.reasonPlaceholder", "Masalan: bemor chiqib ketdi, qoldiq qaytarildi")}
        value={reason}
        onChange={(event) => setReason(event.target.value)}
      />
      <SourcePicker value={source} onChange={setSource} amount={amount} />
      <PinField label={t("cashier.encash.pin", "Navbatchi PIN *")} value={pin} onChange={setPin} onEnter={() => canSend && payout.mutate()} />
    </FormDialog>
  );
}
