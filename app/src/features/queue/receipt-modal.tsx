import { Button, Dialog } from "@tulpor/ui-web";
import { Printer } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { printReceiptHybrid, queueTicketHtml } from "../../lib/print-receipt";
import { toastError } from "../../lib/toast-error";
import { useClinicProfile } from "../reception/use-clinic-profile";
import { hasService, ticketContent, ticketHtmlArgs, type QueueTicket } from "./ticket";

export interface ReceiptModalProps {
  /** The ticket shown; null keeps the window closed. */
  ticket: QueueTicket | null;
  onClose: () => void;
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between gap-4">
      <dt className="text-muted-foreground">{label}</dt>
      <dd className="text-right font-medium">{value}</dd>
    </div>
  );
}

/** "Chek": the queue ticket's preview with printing. */
export function ReceiptModal({ ticket, onClose }: ReceiptModalProps) {
  const { t } = useTranslation();
  const { clinicName } = useClinicProfile();
  const [printing, setPrinting] = useState(false);

  const print = async () => {
    if (!ticket) return;
    setPrinting(true);
    try {
      await printReceiptHybrid(ticketContent(ticket, clinicName), queueTicketHtml(ticketHtmlArgs(ticket, clinicName)), "queue_ticket");
    } catch (error) {
      toastError(error, t("queue.ticket.printFailed", "Chop etib bo‘lmadi"));
    } finally {
      setPrinting(false);
    }
  };

  return (
    <Dialog
      open={ticket !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={t("queue.ticket.title", "Chek")}
      widthClass="max-w-sm"
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("queue.ticket.close", "Yopish")}
          </Button>
          <Button disabled={printing} onClick={() => void print()}>
            <Printer className="h-4 w-4" aria-hidden />
            {t("queue.ticket.print", "Chop etish")}
          </Button>
        </>
      }
    >
      {ticket && (
        <div className="flex flex-col gap-3 rounded-lg border border-dashed border-border p-4 font-mono text-sm" data-testid="ticket-preview">
          <p className="text-center font-bold">{clinicName}</p>
          <div className="flex flex-col items-center border-y border-dashed border-border py-3">
            <span className="text-5xl font-bold tracking-wider" data-testid="ticket-number">
              {ticket.ticketNo}
            </span>
            <span className="text-xs text-muted-foreground">{t("queue.ticket.number", "NAVBAT RAQAMI")}</span>
          </div>
          <dl className="flex flex-col gap-1">
            <Row label={t("queue.ticket.date", "Sana:")} value={ticket.date} />
            <Row label={t("queue.ticket.time", "Vaqt:")} value={ticket.time} />
            <Row label={t("queue.ticket.patient", "Bemor:")} value={ticket.patientName || "—"} />
            <Row label={t("queue.ticket.doctor", "Shifokor:")} value={ticket.doctorName} />
            <Row label={t("queue.ticket.field", "Soha:")} value={ticket.doctorRole} />
            {hasService(ticket) && <Row label={t("queue.ticket.service", "Xizmat:")} value={ticket.serviceName} />}
          </dl>
        </div>
      )}
    </Dialog>
  );
}
