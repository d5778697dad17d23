import type { HttpMethods } from "../client";
import { givenQuery } from "../query";

/** A patient as lists and pickers show it. */
export interface PatientListItem {
  id: string;
  full_name: string;
  last_name: string | null;
  phone: string | null;
  dob: string | null;
}

export interface PatientPage {
  items: PatientListItem[];
  total: number;
}

/** The whole stored patient record. */
export interface PatientRecord extends PatientListItem {
  clinic_id?: string;
  first_name: string | null;
  patronymic?: string | null;
  gender?: string | null;
  secondary_phone?: string | null;
  email?: string | null;
  address?: string | null;
  referral_source?: string | null;
  referral_notes?: string | null;
  created_at?: string;
  updated_at?: string;
}

export interface PatientListParams {
  q?: string | null;
  page?: number | null;
  pageSize?: number | null;
}

/** A new patient; the server composes `full_name` from the name parts. */
export interface NewPatientBody {
  last_name?: string;
  first_name?: string;
  patronymic?: string;
  phone?: string;
  dob?: string;
  gender?: "male" | "female" | "other";
  address?: string;
  referral_source?: string;
  referral_notes?: string;
  [field: string]: unknown;
}

export function createPatientsGroup(http: HttpMethods) {
  return {
    list: (params: PatientListParams = {}) =>
      http.get<PatientPage>(`/api/v1/patients${givenQuery({ q: params.q, page: params.page, pageSize: params.pageSize })}`),
    get: (id: string) => http.get<PatientRecord>(`/api/v1/patients/${encodeURIComponent(id)}`),
    create: (body: NewPatientBody) => http.post<PatientRecord>("/api/v1/patients", body),
    update: (id: string, body: Partial<NewPatientBody>) =>
      http.patch<PatientRecord>(`/api/v1/patients/${encodeURIComponent(id)}`, body),
    archive: (id: string) => http.delete(`/api/v1/patients/${encodeURIComponent(id)}`),
  };
}

export type PatientsGroup = ReturnType<typeof createPatientsGroup>;
