import type { QueueEntry } from "@tulpor/api-client";
import type { QueueTicketArgs, ThermalReceiptContent } from "../../lib/print-receipt";
import { uzDateText, uzTimeText } from "../../lib/uz-date";
import { cardTicketText } from "./queue-board";

/** What the ticket window shows and prints. */
export interface QueueTicket {
  ticketNo: string;
  date: string;
  time: string;
  patientName: string;
  doctorName: string;
  /** The doctor's field ("Soha"). */
  doctorRole: string;
  /** null when no service is known. */
  serviceName: string | null;
}

export const TICKET_FOOTER = "Sog'ligingizga shifo tilaymiz!";

const orDash = (text: string | null | undefined) => (text && text.trim() !== "" ? text.trim() : "—");

/** True when the ticket names a service (the "Xizmat:" line is printed only then). */
export function hasService(ticket: QueueTicket): ticket is QueueTicket & { serviceName: string } {
  return ticket.serviceName !== null && ticket.serviceName.trim() !== "" && ticket.serviceName !== "—";
}

/** The ticket of a board card, dated now. */
export function ticketFromEntry(entry: QueueEntry, now: Date): QueueTicket {
  return {
    ticketNo: cardTicketText(entry),
    date: uzDateText(now),
    time: uzTimeText(now),
    patientName: orDash(entry.patient?.full_name),
    doctorName: orDash(entry.doctor?.full_name),
    doctorRole: "—",
    serviceName: null,
  };
}

/** The thermal printout of a queue ticket. */
export function ticketContent(ticket: QueueTicket, clinicName: string): ThermalReceiptContent {
  const lines: NonNullable<ThermalReceiptContent["lines"]> = [
    { text: ticket.ticketNo, align: "center", bold: true, double: true },
    { text: "NAVBAT RAQAMI", align: "center" },
    { text: `Sana: ${ticket.date}` },
    { text: `Vaqt: ${ticket.time}` },
    { text: `Bemor: ${orDash(ticket.patientName)}` },
    { text: `Shifokor: ${ticket.doctorName}` },
    { text: `Soha: ${ticket.doctorRole}` },
  ];
  if (hasService(ticket)) lines.push({ text: `Xizmat: ${ticket.serviceName}` });
  return { header: clinicName, lines, footer: TICKET_FOOTER, cut: true };
}

/** The arguments of the ticket's browser printout. */
export function ticketHtmlArgs(ticket: QueueTicket, clinicName: string): QueueTicketArgs {
  return {
    clinicName,
    ticketNo: ticket.ticketNo,
    date: ticket.date,
    time: ticket.time,
    patientName: ticket.patientName,
    doctorName: ticket.doctorName,
    doctorRole: ticket.doctorRole,
    serviceName: hasService(ticket) ? ticket.serviceName : null,
  };
}
