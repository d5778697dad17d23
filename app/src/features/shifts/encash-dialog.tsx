import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CashRegister, EncashDestination } from "@tulpor/api-client";
import { FIELD_CLASS, TextField, cn } from "@tulpor/ui-web";
import { formatUzs, readAmount } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { isPinComplete } from "./pin-digits";
import { refreshCashierReads } from "./query-keys";
import { encashDestinationLabel, ENCASH_DESTINATIONS } from "./encash-destinations";
import { toastError } from "../../lib/toast-error";
import { PinField } from "../../components/pin-field";
import { FormDialog } from "../../components/closable-dialog";
import { MoneyField } from "../../components/money-field";


export interface EncashDialogProps {
  onClose: () => void;
  register: CashRegister;
  /** Used only when above 0. */
  presetAmount?: number;
  presetDestination?: EncashDestination;
  /** Cash not yet in the safe, when the caller knows it. */
  available?: number;
}

/** "Inkasatsiya": moves cash out of the drawer, guarded by the PIN of the shift's operator. */
export function EncashDialog({ onClose, register, presetAmount, presetDestination, available }: EncashDialogProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [amountText, setAmountText] = useState(presetAmount !== undefined && presetAmount > 0 ? String(presetAmount) : "");
  const [destination, setDestination] = useState<EncashDestination>(presetDestination ?? "Bank");
  const [notes, setNotes] = useState("");
  const [pin, setPin] = useState("");

  const amountReading = readAmount(amountText);
  const amount = amountReading.ok ? amountReading.value : 0;
  const overAvailable = available !== undefined && amount > available;

  const encash = useMutation({
    mutationFn: async () => {
      if (!amountReading.ok) throw new Error(amountReading.message);
      // The PIN check first, against the open shift of this register: a refused PIN stops the
      // operation before any money moves.
      await api.shifts.verifyActivePin(pin, register);
      return api.cashier.encash({
        amount_uzs: amount,
        destination,
        ...(notes.trim() === "" ? {} : { notes: notes.trim() }),
        register,
      });
    },
    onSuccess: async () => {
      toast.success(
        t("cashier.encash.done", "{{amount}} so'm {{destination}}'ga o'tkazildi", { amount: formatUzs(amount), destination: encashDestinationLabel(destination, t) }),
      );
      setPin("");
      onClose();
      await refreshCashierReads(queryClient, true);
    },
    onError: (error) => {
      setPin("");
      toastError(error, t("cashier.wrongPin", "Noto'g'ri PIN"));
    },
  });

  const canSend = amount > 0 && isPinComplete(pin) && !encash.isPending;

  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.encash.title", "Inkasatsiya (pulni olib chiqish)")}
      description={t(
        "cashier.encash.hint",
        "Kassadagi naqd pulni bank yoki seyfga o'tkazish. Bu amal smena yopilganda kutilgan kassa qoldigini kamaytiradi.",
      )}
      submitLabel={t("cashier.encash.send", "O'tkazish")}
      submitDisabled={!canSend}
      onSubmit={() => encash.mutate()}
    >
      <div className="flex flex-col gap-1">
        <MoneyField
          label={t("cashier.encash.amount", "Summa (so'm)")}
          placeholder="500 000"
          value={amountText}
          reading={amountReading}
          onChange={setAmountText}
        />
        {amount > 0 && <p className="text-xs text-muted-foreground tabular-nums">{formatUzs(amount)}</p>}
        {available !== undefined && (
          <p className={cn("text-xs", overAvailable ? "text-red-600 dark:text-red-400" : "text-muted-foreground")}>
            {t("cashier.encash.available", "Seyfga o'tmagan naqd: {{amount}} so'm", { amount: formatUzs(available) })}
            {overAvailable &&
              t("cashier.encash.overAvailable", " — bundan ko'p (smena boshlang'ich puli bo'lmasa server rad etadi)")}
          </p>
        )}
      </div>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.encash.destination", "Qaerga")}
        <select
          className={FIELD_CLASS}
          value={destination}
          onChange={(event) => setDestination(event.target.value as EncashDestination)}
        >
          {ENCASH_DESTINATIONS.map((d) => (
            <option key={d} value={d}>
              {encashDestinationLabel(d, t)}
            </option>
          ))}
        </select>
      </label>
      <TextField
        label={t("cashier.encash.notes", "Izoh (ixtiyoriy)")}
        placeholder={t("cashier.encash.notesPlaceholder", "Masalan: Inkassator №123 oldi")}
        value={notes}
        onChange={(event) => setNotes(event.target.value)}
      />
      <PinField
        label={t("cashier.encash.pin", "Navbatchi PIN *")}
        value={pin}
        onChange={setPin}
        onEnter={() => canSend && encash.mutate()}
      />
    </FormDialog>
  );
}
