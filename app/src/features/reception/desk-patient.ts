/** The patient the desk has selected; the draft keeps it as it is. */
export interface DeskPatient {
  id: string;
  full_name: string;
  last_name?: string | null;
  phone?: string | null;
  dob?: string | null;
}

/** The first letter of the last name, else of the full name, upper-cased; "?" when neither. */
export function patientInitial(patient: Pick<DeskPatient, "full_name" | "last_name">): string {
  const source = patient.last_name?.trim() || patient.full_name.trim();
  const first = Array.from(source)[0];
  return first ? first.toUpperCase() : "?";
}
