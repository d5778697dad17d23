import type { HttpMethods } from "../client";
import { queryString } from "../query";

export type QueueStatus = "waiting" | "called" | "serving" | "served" | "left";
export type QueueSource = "reception" | "referral" | "kiosk" | "online";

/** The states in the order a patient moves through them ("left" is not shown on boards). */
export const QUEUE_STATUSES: readonly QueueStatus[] = ["waiting", "called", "serving", "served", "left"];

/** One queue entry (one card of the board). */
export interface QueueEntry {
  id: string;
  /** The clinic's calendar day of the entry, "YYYY-MM-DD". */
  queue_date: string;
  ticket_no: string | null;
  ticket_code: string | null;
  ticket_color: string | null;
  status: QueueStatus;
  /** Above 0: an urgent patient. */
  priority: number;
  doctor_id: string | null;
  doctor: { id: string; full_name: string } | null;
  patient_id: string | null;
  patient: { id: string; full_name: string } | null;
  service_id: string | null;
  appointment_id: string | null;
  referral_id: string | null;
  source: QueueSource;
  queue_seq: number | null;
  joined_at: string;
  called_at: string | null;
  accepted_at: string | null;
  completed_at: string | null;
  left_at: string | null;
  skip_reason: string | null;
  notes: string | null;
}

export interface QueueDoctorColumn {
  doctor_id: string | null;
  doctor: { id: string; full_name: string } | null;
  /** This doctor's entries of the day in every state, in serving order. */
  rows: QueueEntry[];
}

/** The day's board: entries by state (each list in serving order) and by doctor. */
export interface QueueKanban {
  date: string;
  by_status: Record<QueueStatus, QueueEntry[]>;
  by_doctor: QueueDoctorColumn[];
}

export interface QueueListParams {
  status?: QueueStatus | null;
  doctor_id?: string | null;
  /** "YYYY-MM-DD"; absent: the clinic's current day. */
  date?: string | null;
}

export interface EnqueueBody {
  patient_id: string;
  doctor_id?: string | null;
  service_id?: string | null;
  priority?: number;
  appointment_id?: string | null;
  referral_id?: string | null;
  source?: QueueSource;
  ticket_color?: string | null;
  notes?: string | null;
}

export function createQueuesGroup(http: HttpMethods) {
  const path = (id: string) => `/api/v1/queues/${encodeURIComponent(id)}`;
  return {
    list: (params: QueueListParams = {}) =>
      http.get<QueueEntry[]>(
        `/api/v1/queues${queryString({ status: params.status, doctor_id: params.doctor_id, date: params.date })}`,
      ),
    count: () => http.get<{ count: number }>("/api/v1/queues/count"),
    kanban: (date?: string | null) => http.get<QueueKanban>(`/api/v1/queues/kanban${queryString({ date })}`),
    enqueue: (body: EnqueueBody) => http.post<QueueEntry>("/api/v1/queues", body),
    /** Calls the first waiting patient of the doctor's queue (any doctor's when absent). */
    callNext: (doctorId?: string | null) =>
      http.post<QueueEntry>("/api/v1/queues/call-next", doctorId ? { doctor_id: doctorId } : {}),
    call: (id: string) => http.patch<QueueEntry>(`${path(id)}/call`),
    accept: (id: string) => http.patch<QueueEntry>(`${path(id)}/accept`),
    complete: (id: string) => http.patch<QueueEntry>(`${path(id)}/complete`),
    skip: (id: string, reason?: string) =>
      http.patch<QueueEntry>(`${path(id)}/skip`, reason === undefined ? {} : { reason }),
  };
}

export type QueuesGroup = ReturnType<typeof createQueuesGroup>;
