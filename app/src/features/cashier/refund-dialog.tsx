import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { TextField } from "@tulpor/ui-web";
import { readAmount } from "@tulpor/utils";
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

/** "Vozvrat — pul qaytarish": money back to a patient, guarded by the shift's PIN. */
export function RefundDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [patient, setPatient] = useState<{ id: string | null; name: string }>({ id: null, name: "" });
  const [amountText, setAmountText] = useState("");
  const [method, setMethod] = useState(rememberedMethod("refund"));
  const [reason, setReason] = useState("");
  const [source, setSource] = useState<CashierSource>("cash_drawer");
  const [pin, setPin] = useState("");
  const reading = readAmount(amountText);
  const amount = reading.ok ? reading.value : 0;

  const refund = useMutation({
    mutationFn: async () => {
      if (patient.id === null) throw new Error("patient");
      // The PIN first: a refused PIN stops the refund before any money moves.
      await api.shifts.verifyActivePin(pin, register);
      return api.cashier.refund({ patient_id: patient.id, amount_uzs: amount, payment_method: method, reason: reason.trim(), source, register });
    },
    onSuccess: async () => {
      toast.success(t("cashier.page.refund.done", "Vozvrat amalga oshirildi"));
      rememberMethod("refund", method);
      onClose();
      await refreshCashierReads(queryClient, true);
    },
    onError: (error) => {
      setPin("");
      toastError(error, t("cashier.wrongPin", "Noto'g'ri PIN"));
    },
  });

  const canSend = patient.id !== null && amount > 0 && reason.trim() !== "" && isPinComplete(pin) && !refund.isPending;
  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.page.refund.title", "Vozvrat — pul qaytarish")}
      description={t(
        "cashier.page.refund.hint",
        "Mijozga pul qaytarish (xizmat berilmaganda yoki sifatsiz bo'lganda). Kassadan chiqim sifatida yoziladi.",
      )}
      submitLabel={refund.isPending ? t("cashier.page.running", "Bajarilmoqda...") : t("cashier.page.refund.send", "Qaytarish")}
      submitVariant="danger"
      submitDisabled={!canSend}
      onSubmit={() => refund.mutate()}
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
      <MoneyField label={t("cashier.page.refund.amount", "Summa (so'm) *")} placeholder="100000" value={amountText} reading={reading} onChange={setAmountText} />
      <MethodSelect label={t("cashier.page.refund.method", "To'lov turi *")} value={method} onChange={setMethod} />
      <TextField
        label={t("cashier.page.refund.reason", "Sabab *")}
        placeholder={t("cashier.page.refund.reasonPlaceholder", "Masalan: xizmat sifatsiz, mijoz noroziligi")}
        value={reason}
        onChange={(event) => setReason(event.target.value)}
      />
      <SourcePicker value={source} onChange={setSource} amount={amount} />
      <PinField label={t("cashier.encash.pin", "Navbatchi PIN *")} value={pin} onChange={setPin} onEnter={() => canSend && refund.mutate()} />
    </FormDialog>
  );
}
