import { useMutation } from "@tanstack/react-query";
import { Button, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { PinField } from "../../../components/pin-field";
import { api } from "../../../lib/api";
import { toastError } from "../../../lib/toast-error";

export const MIN_DELETE_REASON = 3;

/** Moving a payment to the recycle bin: a reason of 3 characters or more and the journal PIN. */
export function DeletePanel({ transactionId, onDone, onCancel }: { transactionId: string; onDone: () => void; onCancel: () => void }) {
  const { t } = useTranslation();
  const [reason, setReason] = useState("");
  const [pin, setPin] = useState("");
  const remove = useMutation({
    mutationFn: () => api.transactions.delete(transactionId, reason.trim(), pin),
    onSuccess: onDone,
    onError: (error) => toastError(error, t("journal.entry.deleteFailed", "O'chirib bo'lmadi")),
  });
  const ready = reason.trim().length >= MIN_DELETE_REASON && pin.length >= 4 && !remove.isPending;
  return (
    <div className="flex flex-col gap-3 rounded-md border border-red-300 bg-red-50 p-3 dark:bg-red-950/40" data-testid="delete-panel">
      <h3 className="font-semibold text-red-700 dark:text-red-300">{t("journal.entry.deleteTitle", "Tranzaksiyani o'chirishni tasdiqlaysizmi?")}</h3>
      <p className="text-sm">
        {t("journal.entry.deleteText", "Yozuv Savatchaga o'tadi (Sozlamalar > Savatcha) — keyin qaytarish mumkin. Komissiyalar va qarz birga arxivlanadi.")}
      </p>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("journal.entry.deleteReason", "O'chirish sababi *")}
        <input
          className={cn(FIELD_CLASS)}
          maxLength={500}
          placeholder={t("journal.entry.deleteReasonPlaceholder", "Masalan: noto'g'ri kiritilgan, dublikat, test yozuvi...")}
          value={reason}
          onChange={(event) => setReason(event.target.value)}
        />
      </label>
      <PinField label={t("journal.entry.pin", "Jurnal PIN-kodi")} value={pin} onChange={setPin} onEnter={() => ready && remove.mutate()} />
      <div className="flex flex-wrap gap-2">
        <Button variant="danger" disabled={!ready} onClick={() => remove.mutate()}>
          {t("journal.entry.deleteConfirm", "Ha, Savatchaga o'chirish")}
        </Button>
        <Button variant="outline" onClick={onCancel}>{t("journal.entry.cancel", "Bekor qilish")}</Button>
      </div>
    </div>
  );
}
