import type { HttpMethods } from "../client";
import { givenQuery } from "../query";

export interface AppointmentRecord {
  id: string;
  patient_id: string;
  doctor_id: string | null;
  service_id: string | null;
  service_name_snapshot: string | null;
  status: string;
  scheduled_at: string;
  checked_in_at: string | null;
  notes: string | null;
  created_at: string;
}

export interface AppointmentListParams {
  /** "YYYY-MM-DD" */
  from?: string | null;
  to?: string | null;
  doctor?: string | null;
}

export interface NewAppointmentBody {
  patient_id: string;
  doctor_id?: string | null;
  service_id?: string | null;
  scheduled_at: string;
  notes?: string | null;
}

export function createAppointmentsGroup(http: HttpMethods) {
  return {
    list: (params: AppointmentListParams = {}) =>
      http.get<AppointmentRecord[]>(
        `/api/v1/appointments${givenQuery({ from: params.from, to: params.to, doctor: params.doctor })}`,
      ),
    create: (body: NewAppointmentBody) => http.post<AppointmentRecord>("/api/v1/appointments", body),
    remove: (id: string) =>
      http.delete<{ ok: boolean; appointment_id: string }>(`/api/v1/appointments/${encodeURIComponent(id)}`),
  };
}

export type AppointmentsGroup = ReturnType<typeof createAppointmentsGroup>;
