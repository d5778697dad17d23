import type { HttpMethods } from "../client";
import { queryString } from "../query";
import type { QueueStatus } from "./queues";

/**
 * The doctor workspace. Every operation is bound to the signed-in doctor: `doctorId` may name
 * another doctor only for a caller holding `doctor_view.any_doctor` (403 otherwise). Patients of
 * another clinic are never found (404).
 */

export interface DoctorQueuePatient {
  id: string;
  full_name: string;
  phone: string | null;
}

/** One row of the doctor's queue of the clinic's current day. */
export interface DoctorQueueRow {
  id: string;
  ticket_no: string | null;
  status: QueueStatus;
  joined_at: string;
  patient: DoctorQueuePatient | null;
}

export interface DoctorDashboard {
  /** The doctor the dashboard is about (the caller unless another was picked). */
  doctor_id: string;
  queue: {
    waiting: DoctorQueueRow[];
    called: DoctorQueueRow[];
    serving: DoctorQueueRow[];
    /** Rows of the day this doctor completed. */
    served_today: number;
  };
  /** Paid amounts of today's payments for this doctor's services, in so'm. */
  today_income_uzs: number;
  pending_lab: number;
  /** This doctor's unsigned consultation drafts. */
  pending_reports: number;
  /** This doctor's latest appointments, newest first. */
  recent_patients: { id: string; scheduled_at: string; patient: DoctorQueuePatient | null }[];
}

/** One vital-sign record; records are never edited, every save adds one. */
export interface VitalsRecord {
  id: string;
  recorded_at: string;
  temperature_c: number | null;
  pulse_bpm: number | null;
  systolic_mmhg: number | null;
  diastolic_mmhg: number | null;
  respiration_rate: number | null;
  oxygen_saturation: number | null;
  weight_kg: number | null;
  height_cm: number | null;
  notes: string | null;
  recorded_by: { id: string; full_name: string } | null;
}

export interface VitalsBody {
  patient_id: string;
  appointment_id?: string | null;
  temperature_c?: number | null;
  pulse_bpm?: number | null;
  systolic_mmhg?: number | null;
  diastolic_mmhg?: number | null;
  respiration_rate?: number | null;
  oxygen_saturation?: number | null;
  weight_kg?: number | null;
  height_cm?: number | null;
  notes?: string | null;
}

export interface ConsultationNote {
  id: string;
  patient_id: string;
  appointment_id: string | null;
  soap_subjective: string | null;
  soap_objective: string | null;
  soap_assessment: string | null;
  soap_plan: string | null;
  diagnosis_code: string | null;
  diagnosis_text: string | null;
  is_final: boolean;
  signed_at: string | null;
  created_at: string;
  updated_at: string;
  author: { id: string; full_name: string } | null;
}

/**
 * A consultation save. Without `sign` (or false) it updates the caller's one open draft for the
 * patient, creating it the first time; with `sign` true the draft (or a new note) becomes final.
 * A final note never changes: a later save starts a new draft.
 */
export interface ConsultationBody {
  patient_id: string;
  appointment_id?: string | null;
  soap_subjective?: string | null;
  soap_objective?: string | null;
  soap_assessment?: string | null;
  soap_plan?: string | null;
  diagnosis_code?: string | null;
  diagnosis_text?: string | null;
  sign?: boolean;
}

export interface ConsultationSaved {
  id: string;
  is_final: boolean;
  signed_at: string | null;
}

/** Vital signs and consultation notes of a patient, newest first. */
export interface PatientClinical {
  vitals: VitalsRecord[];
  /** Every signed note of the patient and the caller's own drafts. */
  notes: ConsultationNote[];
}

export interface HistorySurgery {
  name: string;
  year: number | null;
  notes: string | null;
}

export interface HistoryMedication {
  name: string;
  dose: string | null;
  notes: string | null;
}

export interface MedicalHistory {
  allergies: string[];
  chronic_conditions: string[];
  surgeries: HistorySurgery[];
  current_medications: HistoryMedication[];
  blood_type: string | null;
  medical_notes: string | null;
  /** null while nothing was ever recorded. */
  updated_at: string | null;
}

/** Only the fields given change. */
export type MedicalHistoryBody = Partial<Omit<MedicalHistory, "updated_at">>;

export type PatientFileKind =
  | "xray"
  | "mri"
  | "ct"
  | "ultrasound"
  | "lab"
  | "prescription"
  | "photo"
  | "document"
  | "other";

export const PATIENT_FILE_KINDS: readonly PatientFileKind[] = [
  "xray",
  "mri",
  "ct",
  "ultrasound",
  "lab",
  "prescription",
  "photo",
  "document",
  "other",
];

/** The private storage bucket of patient files. */
export const PATIENT_FILES_BUCKET = "clinic-media";

/**
 * A patient file record. The bytes are a private object of the storage service (bucket
 * `PATIENT_FILES_BUCKET`, object `storage_path`); open it through a signed link of that service,
 * never a public URL.
 */
export interface PatientFile {
  id: string;
  patient_id: string;
  kind: PatientFileKind;
  title: string;
  bucket: string;
  storage_path: string;
  mime_type: string | null;
  size_bytes: number;
  notes: string | null;
  created_at: string;
  uploaded_by: { id: string; full_name: string } | null;
}

/**
 * Records a file already uploaded to the storage service. `storage_path` must be
 * `{clinic_id}/patient-files/{patient_id}/{name}` and the object must exist in the caller's clinic.
 */
export interface PatientFileBody {
  patient_id: string;
  kind: PatientFileKind;
  title: string;
  storage_path: string;
  mime_type?: string | null;
  size_bytes: number;
  notes?: string | null;
}

export interface DiagnosisTemplate {
  id: string;
  name: string;
  diagnosis_code: string | null;
  diagnosis_text: string | null;
  soap_subjective: string | null;
  soap_objective: string | null;
  soap_assessment: string | null;
  soap_plan: string | null;
  usage_count: number;
  created_by: { id: string; full_name: string } | null;
}

export interface DiagnosisTemplateBody {
  name: string;
  diagnosis_code?: string | null;
  diagnosis_text?: string | null;
  soap_subjective?: string | null;
  soap_objective?: string | null;
  soap_assessment?: string | null;
  soap_plan?: string | null;
}

/** Money of a patient from the ledger, in so'm. */
export interface PatientFinancial {
  /** Paid minus charged: below 0 while the patient owes. */
  ledger_balance_uzs: number;
  outstanding_debt_uzs: number;
  total_paid_uzs: number;
}

export interface DoctorStatistics {
  doctor_id: string;
  period_days: number;
  total_appointments: number;
  completed_appointments: number;
  unique_patients: number;
  repeat_patients: number;
  income_uzs: number;
  /** Completed appointments per day over the period, one decimal. */
  avg_per_day: number;
  /** One entry per day of the period, oldest first ("YYYY-MM-DD", clinic days). */
  daily_patients: { day: string; count: number }[];
  top_diagnoses: { code: string; text: string | null; count: number }[];
}

export function createDoctorGroup(http: HttpMethods) {
  const patient = (id: string) => `/api/v1/doctor/patients/${encodeURIComponent(id)}`;
  return {
    dashboard: (doctorId?: string | null) =>
      http.get<DoctorDashboard>(`/api/v1/doctor/dashboard${queryString({ doctor_id: doctorId })}`),
    patientClinical: (patientId: string) => http.get<PatientClinical>(`${patient(patientId)}/clinical`),
    recordVitals: (body: VitalsBody) => http.post<{ id: string }>("/api/v1/doctor/vitals", body),
    saveConsultation: (body: ConsultationBody) =>
      http.post<ConsultationSaved>("/api/v1/doctor/consultation", body),
    getHistory: (patientId: string) => http.get<MedicalHistory>(`${patient(patientId)}/history`),
    updateHistory: (patientId: string, body: MedicalHistoryBody) =>
      http.post<MedicalHistory>(`${patient(patientId)}/history`, body),
    listFiles: (patientId: string) => http.get<PatientFile[]>(`${patient(patientId)}/files`),
    addFile: (body: PatientFileBody) => http.post<{ id: string }>("/api/v1/doctor/files", body),
    deleteFile: (id: string) =>
      http.post<{ ok: boolean }>(`/api/v1/doctor/files/${encodeURIComponent(id)}/delete`, {}),
    /** Most used first, then by name. */
    listTemplates: () => http.get<DiagnosisTemplate[]>("/api/v1/doctor/templates"),
    createTemplate: (body: DiagnosisTemplateBody) => http.post<{ id: string }>("/api/v1/doctor/templates", body),
    updateTemplate: (id: string, body: DiagnosisTemplateBody) =>
      http.post<{ id: string }>(`/api/v1/doctor/templates/${encodeURIComponent(id)}`, body),
    deleteTemplate: (id: string) =>
      http.post<{ ok: boolean }>(`/api/v1/doctor/templates/${encodeURIComponent(id)}/delete`, {}),
    /** Counts one use of the template. */
    useTemplate: (id: string) =>
      http.post<{ ok: boolean }>(`/api/v1/doctor/templates/${encodeURIComponent(id)}/use`, {}),
    financial: (patientId: string) => http.get<PatientFinancial>(`${patient(patientId)}/financial`),
    /** The last 30 clinic days. */
    analytics: (doctorId?: string | null) =>
      http.get<DoctorStatistics>(`/api/v1/doctor/analytics${queryString({ doctor_id: doctorId })}`),
  };
}

export type DoctorGroup = ReturnType<typeof createDoctorGroup>;
