import type { AppointmentRequest, RespondBody } from "@tulpor/api-client";

export type TabStatus = "pending" | "confirmed" | "rejected" | "canceled";

export const TABS: readonly { status: TabStatus; labelKey: string; label: string; edge: string }[] = [
  { status: "pending", labelKey: "appointmentRequests.tab.pending", label: "Yangi", edge: "border-l-amber-500" },
  { status: "confirmed", labelKey: "appointmentRequests.tab.confirmed", label: "Tasdiqlangan", edge: "border-l-emerald-500" },
  { status: "rejected", labelKey: "appointmentRequests.tab.rejected", label: "Rad etilgan", edge: "border-l-red-500" },
  { status: "canceled", labelKey: "appointmentRequests.tab.canceled", label: "Bekor qilingan", edge: "border-l-muted-foreground/40" },
];

export function edgeOf(status: string): string {
  return TABS.find((tab) => tab.status === status)?.edge ?? "border-l-border";
}

/** How many requests each status has. */
export function countByStatus(requests: readonly AppointmentRequest[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const request of requests) counts[request.status] = (counts[request.status] ?? 0) + 1;
  return counts;
}

/** A local date-and-time field's value as an ISO moment; null when empty or unreadable. */
export function localInputToIso(value: string): string | null {
  if (value.trim() === "") return null;
  const moment = new Date(value);
  return Number.isNaN(moment.getTime()) ? null : moment.toISOString();
}

/** The confirm answer: the time and the trimmed note only when given. */
export function confirmBody(localTime: string, note: string): RespondBody {
  const body: RespondBody = { action: "confirm" };
  const at = localInputToIso(localTime);
  if (at) body.scheduled_at = at;
  if (note.trim() !== "") body.response_note = note.trim();
  return body;
}

export function rejectBody(reason: string): RespondBody {
  const body: RespondBody = { action: "reject" };
  if (reason.trim() !== "") body.response_note = reason.trim();
  return body;
}
