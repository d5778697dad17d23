import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { TextField } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FormDialog } from "../../components/closable-dialog";
import { PinField } from "../../components/pin-field";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { isPinComplete } from "../shifts/pin-digits";
import { refreshCashierReads } from "../shifts/query-keys";
import { uzs } from "./cashier-methods";

export interface VoidTarget {
  id: string;
  amount_uzs: number;
  patientName: string | null;
}

/** "Tranzaksiyani bekor qilish": cancels a payment after the shift's PIN and a reason. */
export function VoidDialog({ target, register, onClose }: { target: VoidTarget; register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [reason, setReason] = useState("");
  const [pin, setPin] = useState("");
  const cancel = useMutation({
    mutationFn: async () => {
      await api.shifts.verifyActivePin(pin, register);
      return api.transactions.void(target.id, reason.trim());
    },
    onSuccess: async () => {
      toast.success(t("cashier.page.void.done", "Tranzaksiya bekor qilindi ({{amount}})", { amount: uzs(Math.abs(target.amount_uzs)) }));
      onClose();
      await refreshCashierReads(queryClient, true);
    },
    onError: (error) => {
      setPin("");
      toastError(error, t("cashier.wrongPin", "Noto'g'ri PIN"));
    },
  });
  const canSend = reason.trim().length >= 3 && isPinComplete(pin) && !cancel.isPending;
  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.page.void.title", "Tranzaksiyani bekor qilish")}
      description={t("cashier.page.void.hint", "Bu amal qaytariladi: doctor_commissions reversed, qarz qaytadi. Audit izi saqlanadi.")}
      submitLabel={cancel.isPending ? t("cashier.page.checking", "Tekshirilmoqda…") : t("cashier.page.void.send", "Ha, bekor qilish")}
      submitVariant="danger"
      submitDisabled={!canSend}
      onSubmit={() => cancel.mutate()}
    >
      <div className="rounded-lg border border-border px-3 py-2 text-sm">
        <p className="font-medium">{target.patientName || t("cashier.page.noClient", "Mijoz yo'q")}</p>
        <p>{uzs(Math.abs(target.amount_uzs))}</p>
        <p className="text-xs text-muted-foreground">ID: {target.id.slice(0, 8)}</p>
      </div>
      <TextField
        label={t("cashier.page.void.reason", "Sabab (majburiy, kamida 3 belgi)")}
        placeholder={t("cashier.page.void.reasonPlaceholder", "Masalan: bemor xizmat olmadi")}
        value={reason}
        onChange={(event) => setReason(event.target.value)}
      />
      <PinField label={t("cashier.page.void.pin", "Navbatchi PIN (majburiy)")} value={pin} onChange={setPin} />
    </FormDialog>
  );
}
