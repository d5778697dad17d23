import type { QueueEntry } from "@tulpor/api-client";
import { Button, Card } from "@tulpor/ui-web";
import { Printer } from "lucide-react";
import { useTranslation } from "react-i18next";
import { ticketColour } from "./ticket-colour";
import type { QueueAction } from "./queue-actions";
import { BOARD_TICKET_COLOUR, cardTicketText } from "./queue-board";

export interface QueueCardProps {
  entry: QueueEntry;
  /** An action of this entry is running: its buttons wait. */
  busy: boolean;
  onAction: (action: QueueAction) => void;
  onTicket: () => void;
}

/** One entry of the board: ticket, patient, doctor, urgency and the buttons of its state. */
export function QueueCard({ entry, busy, onAction, onTicket }: QueueCardProps) {
  const { t } = useTranslation();
  const colour = ticketColour(entry.ticket_color, BOARD_TICKET_COLOUR);
  return (
    <Card className="flex flex-col gap-2 p-3" style={{ borderLeft: `3px solid ${colour}` }} data-testid="queue-card">
      <div className="flex items-start justify-between gap-2">
        <span className="text-xl font-bold tracking-wide" style={{ color: colour }} data-testid="queue-card-ticket">
          {cardTicketText(entry)}
        </span>
        {entry.priority > 0 && (
          <span className="rounded-full bg-red-100 px-2 py-0.5 text-xs font-semibold text-red-700 dark:bg-red-950 dark:text-red-300">
            {t("queue.card.urgent", "Shosh.")}
          </span>
        )}
      </div>
      <p className="font-medium">{entry.patient?.full_name || t("queue.card.unknownPatient", "Noma’lum")}</p>
      {entry.doctor?.full_name && <p className="text-sm text-muted-foreground">{entry.doctor.full_name}</p>}
      <CardButtons entry={entry} busy={busy} onAction={onAction} onTicket={onTicket} />
    </Card>
  );
}

function CardButtons({ entry, busy, onAction, onTicket }: QueueCardProps) {
  const { t } = useTranslation();
  switch (entry.status) {
    case "waiting":
      return (
        <div className="flex flex-wrap gap-2">
          <Button size="sm" disabled={busy} onClick={() => onAction("call")}>
            {t("queue.card.call", "Bemorni chaqirish")}
          </Button>
          <Button size="sm" variant="outline" disabled={busy} onClick={() => onAction("skip")}>
            {t("queue.card.skip", "O'tkazib yuborish")}
          </Button>
        </div>
      );
    case "called":
      return (
        <div className="flex flex-wrap gap-2">
          <Button size="sm" disabled={busy} onClick={() => onAction("accept")}>
            {t("queue.card.next", "Keyingini chaqirish")}
          </Button>
          <Button size="sm" variant="outline" onClick={onTicket}>
            <Printer className="h-4 w-4" aria-hidden />
            {t("queue.card.ticket", "Chek")}
          </Button>
        </div>
      );
    case "serving":
      return (
        <div className="flex flex-wrap gap-2">
          <Button size="sm" disabled={busy} onClick={() => onAction("complete")}>
            {t("queue.card.complete", "Qabulni yakunlash")}
          </Button>
        </div>
      );
    case "served":
      return (
        <span className="w-fit rounded-full bg-muted px-2 py-0.5 text-xs font-medium text-muted-foreground">
          {t("queue.status.served", "Yakunlangan")}
        </span>
      );
    default:
      return null;
  }
}
