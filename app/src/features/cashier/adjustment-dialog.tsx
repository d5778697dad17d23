import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { FIELD_CLASS, cn } from "@tulpor/ui-web";
import { formatUzs, readNonNegativeWhole } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FormDialog } from "../../components/closable-dialog";
import { PinField } from "../../components/pin-field";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { PatientPicker } from "../reception/patients/patient-picker";
import { isPinComplete } from "../shifts/pin-digits";
import { refreshCashierReads } from "../shifts/query-keys";

export const ADJUSTMENT_REASON_MIN = 10;

const ADJUSTMENT_METHODS = [
  { code: "cash", labelKey: "reception.desk.method.cash", label: "Naqd" },
  { code: "card", labelKey: "cashier.page.methodCard", label: "Karta" },
  { code: "humo", labelKey: "reception.desk.method.humo", label: "Humo" },
  { code: "uzcard", labelKey: "reception.desk.method.uzcard", label: "Uzcard" },
  { code: "click", labelKey: "reception.desk.method.click", label: "Click" },
  { code: "payme", labelKey: "reception.desk.method.payme", label: "Payme" },
] as const;

type AdjustmentType = "cash_correction" | "patient_balance_correction";

/** The signed amount a correction sends: the typed whole amount, negated for "minus". */
export function adjustmentAmount(text: string, direction: "plus" | "minus"): number {
  const amount = readNonNegativeWhole(text);
  return direction === "minus" ? -amount : amount;
}

/** "Manual tuzatish kiritish": an administrator's correction of the cash or of a patient's balance. */
export function AdjustmentDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [type, setType] = useState<AdjustmentType>("cash_correction");
  const [direction, setDirection] = useState<"plus" | "minus">("plus");
  const [amountText, setAmountText] = useState("");
  const [method, setMethod] = useState("cash");
  const [reason, setReason] = useState("");
  const [patient, setPatient] = useState<{ id: string | null; name: string }>({ id: null, name: "" });
  const [pin, setPin] = useState("");
  const signed = adjustmentAmount(amountText, direction);
  const reasonLength = reason.trim().length;
  const patientMissing = type === "patient_balance_correction" && patient.id === null;

  const save = useMutation({
    mutationFn: async () => {
      await api.shifts.verifyActivePin(pin, register);
      return api.cashier.adjustment({
        type,
        amount_uzs: signed,
        payment_method: method,
        reason: reason.trim(),
        ...(type === "patient_balance_correction" && patient.id !== null ? { patient_id: patient.id } : {}),
        register,
      });
    },
    onSuccess: async () => {
      toast.success(t("cashier.page.adjust.done", "Tuzatish kiritildi va audit log saqlandi"));
      onClose();
      await refreshCashierReads(queryClient, true);
    },
    onError: (error) => {
      setPin("");
      toastError(error, t("cashier.wrongPin", "Noto'g'ri PIN"));
    },
  });

  const canSave = signed !== 0 && reasonLength >= ADJUSTMENT_REASON_MIN && !patientMissing && isPinComplete(pin) && !save.isPending;
  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.page.adjust.title", "Manual tuzatish kiritish")}
      description={t("cashier.page.adjust.hint", "Faqat admin. Audit log to'liq yoziladi (kim, qachon, qancha, sabab). O'ylab qaror qabul qiling.")}
      submitLabel={t("cashier.page.save", "Saqlash")}
      submitDisabled={!canSave}
      onSubmit={() => save.mutate()}
    >
      <p className="rounded-lg bg-amber-100 px-3 py-2 text-xs text-amber-800 dark:bg-amber-900/40 dark:text-amber-300">
        {t("cashier.page.adjust.warning", "Bu amal hisobotlarda alohida 'adjustment' kind sifatida ko'rinadi. Cancel/undo yo'q.")}
      </p>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.adjust.type", "Tuzatish turi")}
        <select className={FIELD_CLASS} value={type} onChange={(event) => setType(event.target.value as AdjustmentType)}>
          <option value="cash_correction">{t("cashier.page.adjust.cash", "Kassa tuzatish (umumiy)")}</option>
          <option value="patient_balance_correction">{t("cashier.page.adjust.patientBalance", "Bemor balansi tuzatish")}</option>
        </select>
      </label>
      {type === "patient_balance_correction" && (
        <div className="flex flex-col gap-1.5 text-sm font-medium">
          {t("cashier.page.refund.patient", "Bemor *")}
          <PatientPicker
            value={patient.id}
            label={patient.name}
            placeholder={t("cashier.page.patientSearch", "Bemor F.I.O. yoki telefon...")}
            onChange={(id, name) => setPatient({ id, name })}
          />
        </div>
      )}
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.adjust.direction", "Yo'nalish")}
        <select className={FIELD_CLASS} value={direction} onChange={(event) => setDirection(event.target.value as "plus" | "minus")}>
          <option value="plus">{t("cashier.page.adjust.plus", "+ Qo'shish (kirim)")}</option>
          <option value="minus">{t("cashier.page.adjust.minus", "− Ayirish (chiqim)")}</option>
        </select>
      </label>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.adjust.amount", "Summa (so'm)")}
        <input className={FIELD_CLASS} inputMode="numeric" placeholder="50000" value={amountText} onChange={(event) => setAmountText(event.target.value)} />
      </label>
      {signed !== 0 && (
        <p className={cn("text-sm font-semibold", signed > 0 ? "text-emerald-700" : "text-red-600")}>
          {(signed > 0 ? "+" : "−") + t("cashier.report.somPlain", "{{amount}} so'm", { amount: formatUzs(Math.abs(signed)) })}
        </p>
      )}
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.debt.method", "To'lov usuli")}
        <select className={FIELD_CLASS} value={method} onChange={(event) => setMethod(event.target.value)}>
          {ADJUSTMENT_METHODS.map((m) => (
            <option key={m.code} value={m.code}>
              {t(m.labelKey, m.label)}
            </option>
          ))}
        </select>
      </label>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.adjust.reason", "Sabab (majburiy, kamida 10 belgi)")}
        <textarea
          className={cn(FIELD_CLASS, "h-20 py-2")}
          placeholder={t("cashier.page.adjust.reasonPlaceholder", "Masalan: kassir 50 000 so'mni Click sifatida yozgan, aslida Naqd edi")}
          value={reason}
          onChange={(event) => setReason(event.target.value)}
        />
        <span className="text-xs font-normal text-muted-foreground">
          {t("cashier.page.adjust.counter", "{{count}} / 10 (min)", { count: reasonLength })}
        </span>
      </label>
      <PinField label={t("cashier.encash.pin", "Navbatchi PIN *")} value={pin} onChange={setPin} />
    </FormDialog>
  );
}
