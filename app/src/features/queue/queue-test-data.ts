// Queue records for the tests of the queue pages.
import type { QueueEntry, QueueKanban, QueueStatus } from "@tulpor/api-client";

let serial = 0;

export function queueEntry(fields: Partial<QueueEntry> = {}): QueueEntry {
  serial += 1;
  const { doctor: givenDoctor, ...rest } = fields;
  const doctor = givenDoctor === undefined ? { id: "d1", full_name: "Olimov Bekzod" } : givenDoctor;
  return {
    id: `q${serial}`,
    queue_date: "2026-12-15",
    ticket_no: `${serial}`,
    ticket_code: `A-${serial}`,
    ticket_color: null,
    status: "waiting",
    priority: 0,
    patient_id: `p${serial}`,
    patient: { id: `p${serial}`, full_name: `Bemor ${serial}` },
    service_id: null,
    appointment_id: null,
    referral_id: null,
    source: "reception",
    queue_seq: serial,
    joined_at: "2026-12-15T05:00:00Z",
    called_at: null,
    accepted_at: null,
    completed_at: null,
    left_at: null,
    skip_reason: null,
    notes: null,
    ...rest,
    doctor_id: "doctor_id" in fields ? (fields.doctor_id ?? null) : (doctor?.id ?? null),
    doctor,
  };
}

/** The day's board of these entries, grouped by their states in the given order. */
export function kanbanOf(entries: readonly QueueEntry[], date = "2026-12-15"): QueueKanban {
  const by_status: Record<QueueStatus, QueueEntry[]> = { waiting: [], called: [], serving: [], served: [], left: [] };
  for (const entry of entries) by_status[entry.status].push(entry);
  return { date, by_status, by_doctor: [] };
}
