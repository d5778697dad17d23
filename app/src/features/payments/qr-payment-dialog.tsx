import type { QrFlow, QrInvoice, QrInvoiceStatus, QrProvider, QrStatus } from "@tulpor/api-client";
import { Button, Dialog, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { groupDigits } from "@tulpor/i18n";
import { CircleCheck } from "lucide-react";
import { QRCodeSVG } from "qrcode.react";
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { formatCountdown, secondsUntil } from "./qr-countdown";
import { QR_PROVIDERS } from "./qr-providers";

/** How often a clinic QR invoice's status is read. */
export const QR_STATUS_POLL_MS = 2500;
const QR_SIZE_PX = 200;
const PASS_MAX_DIGITS = 8;
const PASS_MIN_DIGITS = 4;

export interface QrPaymentDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  provider: QrProvider;
  amountUzs: number;
  patientId: string | null;
  shiftId: string | null;
  /** Called once with the invoice id when the invoice is paid. */
  onPaid: (invoiceId: string) => void;
}

/**
 * Payment by Click or Payme: the clinic shows a QR code that the patient scans, or the desk types
 * the code of the patient's pass. Everything typed or created lives only while the dialog is open;
 * an invoice still waiting for payment when it closes, however it closes, is cancelled.
 */
export function QrPaymentDialog(props: QrPaymentDialogProps) {
  return props.open ? <OpenQrPayment {...props} /> : null;
}

type Busy = "create" | "verify" | "cancel" | null;

function OpenQrPayment({ onOpenChange, provider, amountUzs, patientId, shiftId, onPaid }: QrPaymentDialogProps) {
  const { t, i18n } = useTranslation();
  const { name, colour } = QR_PROVIDERS[provider];
  const [flow, setFlow] = useState<QrFlow>("merchant_qr");
  const [invoice, setInvoice] = useState<QrInvoice | null>(null);
  const [status, setStatus] = useState<QrStatus | null>(null);
  const [payload, setPayload] = useState<string | null>(null);
  const [secondsLeft, setSecondsLeft] = useState(0);
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState<Busy>(null);

  // The invoice that may still be paid (null once it is settled or cancelled), and whether the
  // dialog is still shown; both are read after awaits and on close.
  const unsettledId = useRef<string | null>(null);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
      const id = unsettledId.current;
      unsettledId.current = null;
      if (id !== null) cancelOnServer(id);
    };
  }, []);

  const waiting = invoice !== null && (status === null || status === "pending");
  const paid = status === "succeeded";

  /** Takes a status of the invoice; a settled invoice is reported once. */
  const takeStatus = (id: string, next: QrStatus, paidText: string) => {
    setStatus(next);
    if (next === "pending" || unsettledId.current !== id) return;
    unsettledId.current = null;
    if (next === "succeeded") {
      toast.success(paidText);
      onPaid(id);
    } else if (next === "expired") {
      toast.error(t("reception.qr.expired", "To‘lov muddati tugadi"));
    } else if (next === "failed") {
      toast.error(t("reception.qr.failed", "To‘lov bajarilmadi"));
    }
  };

  const takePolledStatus = useEffectEvent((id: string, result: QrInvoiceStatus) => {
    if (result.qr_payload) setPayload(result.qr_payload);
    takeStatus(id, result.status, t("reception.qr.paid", "{{provider}} to‘lovi qabul qilindi", { provider: name }));
  });

  const invoiceId = invoice?.id ?? null;
  const polling = waiting && flow === "merchant_qr";
  useEffect(() => {
    if (!polling || invoiceId === null) return;
    let stopped = false;
    let reading = false;
    const timer = setInterval(() => {
      if (reading) return;
      reading = true;
      api.paymentQr.status(invoiceId).then(
        (result) => {
          reading = false;
          if (!stopped) takePolledStatus(invoiceId, result);
        },
        // A missed read is simply tried again on the next tick.
        () => {
          reading = false;
        },
      );
    }, QR_STATUS_POLL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [polling, invoiceId]);

  useEffect(() => {
    if (invoiceId === null) return;
    const timer = setInterval(() => setSecondsLeft((seconds) => Math.max(0, seconds - 1)), 1000);
    return () => clearInterval(timer);
  }, [invoiceId]);

  const create = async () => {
    setBusy("create");
    try {
      const created = await api.paymentQr.create({ provider, amount_uzs: amountUzs, flow, patient_id: patientId, shift_id: shiftId });
      if (!shown.current) {
        // Closed while the invoice was being made: nobody will collect it.
        cancelOnServer(created.id);
        return;
      }
      unsettledId.current = created.id;
      setInvoice(created);
      setStatus(null);
      setPayload(created.qr_payload);
      setSecondsLeft(secondsUntil(created.expires_at, Date.now()));
    } catch (error) {
      toastError(error);
    } finally {
      if (shown.current) setBusy(null);
    }
  };

  const cancel = async (id: string) => {
    setBusy("cancel");
    try {
      await api.paymentQr.cancel(id);
      if (unsettledId.current === id) unsettledId.current = null;
      onOpenChange(false);
    } catch (error) {
      toastError(error);
    } finally {
      if (shown.current) setBusy(null);
    }
  };

  const verify = async (id: string) => {
    setBusy("verify");
    try {
      const answer = await api.paymentQr.verifyPass(id, code);
      if (answer.status === "succeeded") takeStatus(id, "succeeded", t("reception.qr.passAccepted", "Customer Pass tasdiqlandi"));
      else toast.error(t("reception.qr.passWrong", "Customer Pass kod noto‘g‘ri"));
    } catch (error) {
      toastError(error);
    } finally {
      if (shown.current) setBusy(null);
    }
  };

  return (
    <Dialog
      open
      onOpenChange={(next) => {
        if (!next) onOpenChange(false);
      }}
      title={
        <span className="flex items-center gap-2">
          <span
            className="inline-flex h-7 w-7 items-center justify-center rounded-md text-xs font-bold text-white"
            style={{ backgroundColor: colour }}
            aria-hidden
          >
            {name.slice(0, 2)}
          </span>
          {t("reception.qr.title", "{{provider}} orqali to‘lov", { provider: name })}
        </span>
      }
      description={t("reception.qr.amount", "Jami: {{amount}} so‘m", { amount: groupDigits(amountUzs, i18n.language) })}
      footer={
        <>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {t("reception.qr.close", "Yopish")}
          </Button>
          {invoice !== null && waiting && (
            <Button variant="danger" disabled={busy !== null} onClick={() => void cancel(invoice.id)}>
              {t("reception.qr.cancel", "Bekor qilish")}
            </Button>
          )}
          {invoice === null && (
            <Button disabled={busy !== null} onClick={() => void create()}>
              {t("reception.qr.create", "To‘lovni yaratish")}
            </Button>
          )}
        </>
      }
    >
      {invoice?.sandbox === true && (
        <p
          role="note"
          className="rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-center text-sm font-medium text-amber-800 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-200"
          data-testid="qr-sandbox"
        >
          {t("reception.qr.sandbox", "Sinov to‘lovi — haqiqiy pul o‘tkazilmaydi")}
        </p>
      )}
      {invoice === null ? (
        <FlowChoice flow={flow} onChange={setFlow} />
      ) : paid ? (
        <div className="flex flex-col items-center gap-2 py-4 text-emerald-600 dark:text-emerald-400">
          <CircleCheck className="h-16 w-16" aria-hidden />
          <p className="font-medium">{t("reception.qr.received", "To‘lov qabul qilindi")}</p>
        </div>
      ) : !waiting && status !== null ? (
        <p className="py-4 text-center text-sm text-muted-foreground">{`Status: ${status}`}</p>
      ) : flow === "merchant_qr" ? (
        <div className="flex flex-col items-center gap-3">
          <div className="rounded-lg bg-white p-3">
            <QRCodeSVG value={payload ?? `${name}-pending`} size={QR_SIZE_PX} level="M" data-testid="qr-code" />
          </div>
          <p className="text-sm text-muted-foreground">{t("reception.qr.waiting", "Bemordan to‘lovni kutyapmiz…")}</p>
          {secondsLeft > 0 && (
            <p className="font-mono text-lg tabular-nums" data-testid="qr-countdown">
              {formatCountdown(secondsLeft)}
            </p>
          )}
        </div>
      ) : (
        <div className="flex flex-col gap-3">
          <p className="text-sm text-muted-foreground">
            {t(
              "reception.qr.passHint",
              "Bemorning {{provider}} ilovasidagi Pass kodini (OTP) kiriting — qabulxona xodimi to‘g‘ridan-to‘g‘ri summani yechib oladi.",
              { provider: name },
            )}
          </p>
          <label className="flex flex-col gap-1.5 text-sm font-medium">
            {t("reception.qr.passLabel", "Customer Pass OTP")}
            <input
              className={cn(FIELD_CLASS, "font-mono tracking-widest")}
              inputMode="numeric"
              autoComplete="one-time-code"
              placeholder="------"
              value={code}
              onChange={(event) => setCode(event.target.value.replace(/\D/g, "").slice(0, PASS_MAX_DIGITS))}
            />
          </label>
          <Button disabled={code.length < PASS_MIN_DIGITS || busy !== null} onClick={() => void verify(invoice.id)}>
            {t("reception.qr.verify", "Tasdiqlash")}
          </Button>
        </div>
      )}
    </Dialog>
  );
}

/** Cancels an invoice nobody will pay any more; a refusal is only shown. */
function cancelOnServer(id: string): void {
  api.paymentQr.cancel(id).catch((error: unknown) => toastError(error));
}

function FlowChoice({ flow, onChange }: { flow: QrFlow; onChange: (flow: QrFlow) => void }) {
  const { t } = useTranslation();
  const choices: { flow: QrFlow; title: string; hint: string }[] = [
    {
      flow: "merchant_qr",
      title: t("reception.qr.merchantFlow", "Klinika QR"),
      hint: t("reception.qr.merchantFlowHint", "Bemor QR ni skanerlaydi"),
    },
    {
      flow: "customer_scan",
      title: t("reception.qr.passFlow", "Bemor Pass"),
      hint: t("reception.qr.passFlowHint", "Qabulxona kodni kiritadi"),
    },
  ];
  return (
    <div className="grid grid-cols-2 gap-2" role="radiogroup">
      {choices.map((choice) => (
        <button
          key={choice.flow}
          type="button"
          role="radio"
          aria-checked={flow === choice.flow}
          className={cn(
            "flex flex-col items-start gap-1 rounded-lg border p-3 text-left",
            flow === choice.flow ? "border-primary bg-primary/5" : "border-border hover:bg-muted",
          )}
          onClick={() => onChange(choice.flow)}
        >
          <span className="font-medium">{choice.title}</span>
          <span className="text-xs text-muted-foreground">{choice.hint}</span>
        </button>
      ))}
    </div>
  );
}
