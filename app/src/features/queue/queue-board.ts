import type { QueueEntry, QueueKanban, QueueStatus } from "@tulpor/api-client";
import { entriesIn } from "./queue-board-entries";

/** The states the board shows, in column order ("left" is never shown). */
export type BoardStatus = Exclude<QueueStatus, "left">;
export const BOARD_STATUSES: readonly BoardStatus[] = ["waiting", "called", "serving", "served"];

/** The states counted as "in the queue now" by the header. */
const ACTIVE_STATUSES: readonly BoardStatus[] = ["waiting", "called", "serving"];

/** The doctor filter's value: every entry, entries without a doctor, or one doctor's. */
export type DoctorFilter = "all" | "unassigned" | `doctor:${string}`;

export const doctorFilterOf = (doctorId: string): DoctorFilter => `doctor:${doctorId}`;

/** How many patients wait, are called or are being seen, over every doctor. */
export function activeCount(board: QueueKanban | undefined): number {
  return ACTIVE_STATUSES.reduce((sum, status) => sum + entriesIn(board, status).length, 0);
}

/** True when the day has no entry in any shown state. */
export function isEmptyDay(board: QueueKanban | undefined): boolean {
  return BOARD_STATUSES.every((status) => entriesIn(board, status).length === 0);
}

export function matchesDoctor(entry: QueueEntry, filter: DoctorFilter): boolean {
  if (filter === "all") return true;
  if (filter === "unassigned") return entry.doctor_id === null;
  return entry.doctor_id === filter.slice("doctor:".length);
}

/** A column's count: the number of its cards, "—" when it has none. */
export function columnCountText(count: number): string {
  return count > 0 ? String(count) : "—";
}

const given = (text: string | null | undefined): text is string => typeof text === "string" && text.trim() !== "";

/**
 * The one text of a ticket wherever it shows or prints (board, kiosk, ticket, receipt): its code
 * ("N-001"), else its number, else null.
 */
export function ticketCodeText(entry: { ticket_code?: string | null; ticket_no?: string | null }): string | null {
  if (given(entry.ticket_code)) return entry.ticket_code.trim();
  if (given(entry.ticket_no)) return entry.ticket_no.trim();
  return null;
}

/** The ticket a card shows: its code, else its number, else "—". */
export function cardTicketText(entry: Pick<QueueEntry, "ticket_code" | "ticket_no">): string {
  return ticketCodeText(entry) ?? "—";
}

/** The default colour of a board card's ticket. */
export const BOARD_TICKET_COLOUR = "#1976d2";
