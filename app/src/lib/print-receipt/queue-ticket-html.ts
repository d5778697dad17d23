import { RULE, block, given, nameOrDash, row } from "./html-parts";
import type { QueueTicketArgs } from "./types";

/** The queue ticket's browser printout (receipt paper). */
export function queueTicketHtml(args: QueueTicketArgs): string {
  const parts = [
    block("center bold", args.clinicName),
    RULE,
    block("center big", args.ticketNo),
    block("center muted small", "NAVBAT RAQAMI"),
    RULE,
    row("Sana:", args.date),
    row("Vaqt:", args.time),
    RULE,
    row("Bemor:", nameOrDash(args.patientName)),
    RULE,
    row("Shifokor:", args.doctorName),
    row("Soha:", args.doctorRole),
  ];
  if (given(args.serviceName) && args.serviceName !== "—") parts.push(row("Xizmat:", args.serviceName));
  parts.push(RULE);
  return parts.join("");
}
