/** Where the patient's magic-link session is kept. */
export const PATIENT_SESSION_KEY = "tulpor_patient_session";

/** What the clinic server answers for a consumed magic token. */
export interface MagicTokenResult {
  patient_id: string;
  clinic_id: string;
  patient_login_id?: string;
}

/** Keeps the patient session; a storage failure is ignored (the page still shows the result). */
export function storePatientSession(result: MagicTokenResult, now: Date = new Date()): void {
  try {
    localStorage.setItem(
      PATIENT_SESSION_KEY,
      JSON.stringify({ patient_id: result.patient_id, clinic_id: result.clinic_id, logged_in_at: now.toISOString() }),
    );
  } catch {
    // Private mode or a full storage: nothing else depends on the copy.
  }
}

/** The first 8 characters of an identifier followed by "…". */
export function shortId(id: string): string {
  return `${id.slice(0, 8)}…`;
}
