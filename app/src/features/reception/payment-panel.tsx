import { Button, cn, FIELD_CLASS } from "@tulpor/ui-web";
import { CheckCircle2, Lock, QrCode } from "lucide-react";
import { readAmount } from "@tulpor/utils";
import { useState, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import { CashChange } from "../payments/cash-change";
import { PaymentSplitEditor } from "../payments/payment-split-editor";
import { discountReasonMissing } from "./checkout-body";
import { needsQrPayment, PAYMENT_METHODS } from "./payment-methods";
import { amountOf, type ReceptionAction, type ReceptionForm } from "./reception-form";

/** A typed amount field of the form: the text as typed, with the reader's message under it when refused. */
function TypedAmount({ label, value, warn, onType }: { label: string; value: string; warn?: boolean; onType: (text: string) => void }) {
  const reading = readAmount(value);
  return (
    <div className="flex flex-col gap-1">
      <label className="flex flex-col gap-1 text-sm font-medium">
      {label}
      <input
        className={cn(FIELD_CLASS, warn && "border-amber-500 text-amber-700 dark:text-amber-400", !reading.ok && "border-red-500")}
        inputMode="numeric"
        aria-invalid={!reading.ok}
        value={value}
        onChange={(event) => onType(event.target.value)}
      />
      </label>
      {!reading.ok && (
        <span role="alert" className="text-xs font-normal text-red-600 dark:text-red-400">
          {reading.message}
        </span>
      )}
    </div>
  );
}

export interface PaymentPanelProps {
  form: ReceptionForm;
  total: number;
  dispatch: Dispatch<ReceptionAction>;
  shiftOpen: boolean;
  busy: boolean;
  /** The completion button: the QR dialog or the confirmation, as the form decides. */
  onComplete: () => void;
}

/** Method buttons or split editor, paid and debt, the note and the completion button. */
export function PaymentPanel({ form, total, dispatch, shiftOpen, busy, onComplete }: PaymentPanelProps) {
  const { t } = useTranslation();
  const [legRefused, setLegRefused] = useState(false);
  const amountsRefused = !readAmount(form.paid).ok || !readAmount(form.debt).ok || (form.split && legRefused);
  const canComplete = form.patient !== null && form.cart.length > 0 && shiftOpen && !busy && !amountsRefused && !discountReasonMissing(form);
  const qrFirst = needsQrPayment(form);
  const inDebt = amountOf(form.debt) > 0;

  return (
    <div className="flex flex-col gap-3" data-testid="payment-panel">
      <div className="flex items-center justify-between">
        <span className="text-sm font-medium">{t("reception.desk.paymentMethod", "To‘lov usuli")}</span>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.split} onChange={(event) => dispatch({ type: "setSplit", on: event.target.checked })} />
          {t("reception.desk.split", "Aralash to‘lov")}
        </label>
      </div>

      {form.split ? (
        <PaymentSplitEditor legs={form.legs} target={total} onChange={(legs) => dispatch({ type: "setLegs", legs })} onRefused={setLegRefused} />
      ) : (
        <div className="grid grid-cols-3 gap-2" role="group" aria-label={t("reception.desk.paymentMethod", "To‘lov usuli")}>
          {PAYMENT_METHODS.map((method) => {
            const chosen = form.paymentMethod === method.code;
            return (
              <button
                key={method.code}
                type="button"
                aria-pressed={chosen}
                className={cn("rounded-lg border px-2 py-2 text-sm font-medium transition-colors", chosen ? "border-2" : "border-border hover:bg-muted")}
                style={chosen ? { borderColor: method.accent, color: method.accent } : undefined}
                onClick={() => dispatch({ type: "setMethod", method: method.code })}
              >
                {t(method.labelKey, method.label)}
              </button>
            );
          })}
        </div>
      )}

      <div className="grid grid-cols-[1fr_1fr_auto] items-start gap-2">
        <TypedAmount label={t("reception.desk.paid", "To‘langan")} value={form.paid} onType={(text) => dispatch({ type: "typePaid", text })} />
        <TypedAmount label={t("reception.desk.debt", "Qarz")} value={form.debt} warn={inDebt} onType={(text) => dispatch({ type: "typeDebt", text })} />
        <Button variant="outline" title={t("reception.desk.payInFullTitle", "Jami summa to'liq to'lov sifatida kiritish")} className="mt-6" disabled={total === 0} onClick={() => dispatch({ type: "payInFull" })}>
          {t("reception.desk.payInFull", "= Jami")}
        </Button>
      </div>

      {!form.split && form.paymentMethod === "cash" && amountOf(form.paid) > 0 && <CashChange due={amountOf(form.paid)} />}

      <label className="flex flex-col gap-1 text-sm font-medium">
        {t("reception.desk.notes", "Izoh")}
        <textarea
          className={cn(FIELD_CLASS, "h-16 py-2")}
          value={form.notes}
          placeholder={t("reception.desk.notesPlaceholder", "Masalan: ertaga kelishi aytildi")}
          onChange={(event) => dispatch({ type: "setNotes", notes: event.target.value })}
        />
      </label>

      {!shiftOpen && (
        <p className="flex items-center gap-2 rounded-lg bg-amber-100 px-3 py-2 text-sm text-amber-800 dark:bg-amber-900/40 dark:text-amber-300">
          <Lock className="h-4 w-4 shrink-0" aria-hidden />
          {t("reception.desk.shiftClosed", "Smena yopiq. Avval yuqoridan smenani oching.")}
        </p>
      )}
      {form.qrReference && (
        <p className="flex items-center gap-2 rounded-lg bg-emerald-100 px-3 py-2 text-sm text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-300">
          <CheckCircle2 className="h-4 w-4 shrink-0" aria-hidden />
          {t("reception.desk.qrConfirmed", "QR to‘lov tasdiqlandi. Qabulni yakunlashingiz mumkin.")}
        </p>
      )}

      <Button className="h-12 text-base" disabled={!canComplete} onClick={onComplete}>
        {qrFirst && <QrCode className="h-5 w-5" aria-hidden />}
        {qrFirst ? t("reception.desk.payByQr", "QR orqali to‘lov") : t("reception.desk.complete", "Qabulni yakunlash")}
      </Button>
    </div>
  );
}
