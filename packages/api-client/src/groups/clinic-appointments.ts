import { z } from "zod";
import { checked } from "../answer";
import type { HttpMethods } from "../client";
import { queryString } from "../query";

export const APPOINTMENT_REQUEST_STATUSES = ["pending", "confirmed", "rejected", "canceled", "completed"] as const;
export type AppointmentRequestStatus = (typeof APPOINTMENT_REQUEST_STATUSES)[number];

export const appointmentRequestSchema = z.object({
  id: z.string(),
  status: z.string(),
  doctor_id: z.string().nullable(),
  doctor_name: z.string().nullable(),
  patient_name_snapshot: z.string(),
  patient_phone_snapshot: z.string(),
  preferred_at: z.string().nullable(),
  preferred_note: z.string().nullable(),
  reason: z.string().nullable(),
  response_note: z.string().nullable(),
  scheduled_at: z.string().nullable(),
  created_at: z.string(),
});
export type AppointmentRequest = z.output<typeof appointmentRequestSchema>;

export interface RespondBody {
  action: "confirm" | "reject";
  scheduled_at?: string;
  response_note?: string;
}

export function createClinicAppointmentsGroup(http: HttpMethods) {
  return {
    list: (status?: AppointmentRequestStatus) =>
      checked(
        z.array(appointmentRequestSchema),
        http.get(`/api/v1/clinic/appointment-requests${queryString({ status })}`),
      ),
    /** Only a pending request can be answered; any other is refused with 409. */
    respond: (id: string, body: RespondBody) =>
      checked(
        z.object({ id: z.string(), status: z.string() }),
        http.patch(`/api/v1/clinic/appointment-requests/${encodeURIComponent(id)}/respond`, body),
      ),
  };
}

export type ClinicAppointmentsGroup = ReturnType<typeof createClinicAppointmentsGroup>;
