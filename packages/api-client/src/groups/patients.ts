import { z } from "zod";
import { checked } from "../answer";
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

const text = z.string().nullable();
/** A list of the timeline whose rows carry more fields than the page uses; those are kept. */
const rows = <S extends z.ZodRawShape>(shape: S) => z.array(z.looseObject(shape));

export const patientTimelineSchema = z.object({
  patient: z
    .object({ id: z.string(), full_name: text, phone: text, gender: text, dob: text, address: text })
    .nullable(),
  summary: z.object({
    total_spent_uzs: z.number().int(),
    visits: z.number().int(),
    prescriptions: z.number().int(),
    lab_orders: z.number().int(),
    stays: z.number().int(),
  }),
  appointments: rows({ id: z.string(), scheduled_at: z.string(), service_name_snapshot: text, status: z.string() }),
  transactions: rows({ id: z.string(), created_at: z.string(), kind: z.string(), amount_uzs: z.number().int() }),
  prescriptions: rows({ id: z.string(), created_at: z.string(), rx_number: text, status: z.string() }),
  referrals: rows({ id: z.string() }),
  lab_orders: rows({ id: z.string(), created_at: z.string(), status: z.string(), total_uzs: z.number().int() }),
  inpatient_stays: rows({ id: z.string(), admitted_at: z.string(), discharged_at: text, status: z.string() }),
  pharmacy_sales: rows({ id: z.string() }),
  clinical_notes: rows({ id: z.string() }),
});
export type PatientTimeline = z.output<typeof patientTimelineSchema>;

export const patientLoginSchema = z.object({
  id: z.string(),
  patient_id: z.string(),
  username: z.string(),
  is_active: z.boolean(),
  last_login_at: text,
  created_at: z.string(),
});
export type PatientLogin = z.output<typeof patientLoginSchema>;

/** Username: Latin letters, digits, "_", "." and "-", 3..60 characters, unique over the platform. */
export interface NewPatientLoginBody {
  username: string;
  /** 8..128 characters; kept only as an argon2id hash, never shown again. */
  password: string;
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
    timeline: (id: string) =>
      checked(patientTimelineSchema, http.get(`/api/v1/patients/${encodeURIComponent(id)}/timeline`)),
    getLogin: (id: string) =>
      checked(patientLoginSchema.nullable(), http.get(`/api/v1/patients/${encodeURIComponent(id)}/login`)),
    createLogin: (id: string, body: NewPatientLoginBody) =>
      checked(
        z.object({ id: z.string(), username: z.string(), is_active: z.boolean() }),
        http.post(`/api/v1/patients/${encodeURIComponent(id)}/login`, body),
      ),
    resetLoginPassword: (id: string, password: string) =>
      checked(
        z.object({ id: z.string() }),
        http.patch(`/api/v1/patients/${encodeURIComponent(id)}/login/password`, { password }),
      ),
    deleteLogin: (id: string) =>
      checked(z.object({ ok: z.boolean() }), http.delete(`/api/v1/patients/${encodeURIComponent(id)}/login`)),
  };
}

export type PatientsGroup = ReturnType<typeof createPatientsGroup>;
