/** Cache keys of the workspace's reads; every doctor read starts with "doctor". */
export const DOCTOR_KEYS = {
  all: ["doctor"] as const,
  dashboard: (doctorId: string | null) => ["doctor", "dashboard", doctorId] as const,
  clinical: (patientId: string) => ["doctor", "clinical", patientId] as const,
  history: (patientId: string) => ["doctor", "history", patientId] as const,
  files: (patientId: string) => ["doctor", "files", patientId] as const,
  financial: (patientId: string) => ["doctor", "financial", patientId] as const,
  templates: ["doctor", "templates"] as const,
  analytics: (doctorId: string | null) => ["doctor", "analytics", doctorId] as const,
  timeline: (patientId: string) => ["patients", patientId, "timeline"] as const,
  icd10: (query: string) => ["icd10", "search", query] as const,
  doctors: ["doctors", "list"] as const,
};
