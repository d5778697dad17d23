import type { QueueEntry, QueueKanban } from "@tulpor/api-client";
import { entriesIn } from "../queue/queue-board-entries";

/** How many called and waiting tickets the display shows, in the server's order. */
export const KIOSK_CALLED_LIMIT = 6;
export const KIOSK_WAITING_LIMIT = 10;

export const KIOSK_CALLED_COLOUR = "#60a5fa";
export const KIOSK_WAITING_COLOUR = "#93c5fd";

export function kioskCalled(board: QueueKanban | undefined): QueueEntry[] {
  return entriesIn(board, "called").slice(0, KIOSK_CALLED_LIMIT);
}

export function kioskWaiting(board: QueueKanban | undefined): QueueEntry[] {
  return entriesIn(board, "waiting").slice(0, KIOSK_WAITING_LIMIT);
}

/** The code the display shows: the ticket code only (never the number), "—" when absent. */
export function kioskTicketText(entry: Pick<QueueEntry, "ticket_code">): string {
  const code = entry.ticket_code?.trim() ?? "";
  return code === "" ? "—" : code;
}
