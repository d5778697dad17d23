import type { ConsultationBody, ConsultationNote, DiagnosisTemplate, DiagnosisTemplateBody } from "@tulpor/api-client";

/** The four SOAP texts, in the order the note reads. */
export const SOAP_FIELDS = ["soap_subjective", "soap_objective", "soap_assessment", "soap_plan"] as const;
export type SoapField = (typeof SOAP_FIELDS)[number];

/** The consultation form of one patient. */
export interface ConsultationForm {
  soap_subjective: string;
  soap_objective: string;
  soap_assessment: string;
  soap_plan: string;
  diagnosis_code: string | null;
  diagnosis_text: string | null;
}

export const EMPTY_CONSULTATION: ConsultationForm = {
  soap_subjective: "",
  soap_objective: "",
  soap_assessment: "",
  soap_plan: "",
  diagnosis_code: null,
  diagnosis_text: null,
};

/** True when nothing is written in any of the four texts (blank counts as nothing). */
export function soapEmpty(form: ConsultationForm): boolean {
  return SOAP_FIELDS.every((field) => form[field].trim() === "");
}

const textOrNull = (text: string | null): string | null => (text === null || text.trim() === "" ? null : text);

/** The note as it is saved: empty texts as null, the diagnosis code or null. */
export function consultationBody(patientId: string, form: ConsultationForm, sign: boolean): ConsultationBody {
  return {
    patient_id: patientId,
    soap_subjective: textOrNull(form.soap_subjective),
    soap_objective: textOrNull(form.soap_objective),
    soap_assessment: textOrNull(form.soap_assessment),
    soap_plan: textOrNull(form.soap_plan),
    diagnosis_code: form.diagnosis_code,
    diagnosis_text: textOrNull(form.diagnosis_text),
    sign,
  };
}

/**
 * The form with a template applied: the diagnosis only when the template has a code, and each
 * text only when the template's is not empty; the rest keep what the doctor wrote.
 */
export function withTemplate(form: ConsultationForm, template: DiagnosisTemplate): ConsultationForm {
  const next = { ...form };
  if (template.diagnosis_code) {
    next.diagnosis_code = template.diagnosis_code;
    next.diagnosis_text = template.diagnosis_text;
  }
  for (const field of SOAP_FIELDS) {
    const text = template[field];
    if (text !== null && text.trim() !== "") next[field] = text;
  }
  return next;
}

/** A new template holding the current diagnosis and texts under a name. */
export function templateBody(name: string, form: ConsultationForm): DiagnosisTemplateBody {
  return {
    name: name.trim(),
    diagnosis_code: form.diagnosis_code,
    diagnosis_text: textOrNull(form.diagnosis_text),
    soap_subjective: textOrNull(form.soap_subjective),
    soap_objective: textOrNull(form.soap_objective),
    soap_assessment: textOrNull(form.soap_assessment),
    soap_plan: textOrNull(form.soap_plan),
  };
}

/** A template's name is required: two characters or more once trimmed. */
export const TEMPLATE_NAME_MIN = 2;

/**
 * Where a patient's form starts: the open draft the doctor left (the server keeps one per patient
 * and doctor, and lists only the reader's own drafts), else empty. A reload in the middle of a
 * consultation thus goes on from the saved draft instead of overwriting it with an empty form.
 */
export function startingForm(notes: readonly ConsultationNote[]): ConsultationForm {
  const draft = notes.find((note) => !note.is_final);
  if (!draft) return { ...EMPTY_CONSULTATION };
  return {
    soap_subjective: draft.soap_subjective ?? "",
    soap_objective: draft.soap_objective ?? "",
    soap_assessment: draft.soap_assessment ?? "",
    soap_plan: draft.soap_plan ?? "",
    diagnosis_code: draft.diagnosis_code,
    diagnosis_text: draft.diagnosis_text,
  };
}
