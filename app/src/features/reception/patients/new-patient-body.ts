import type { NewPatientBody } from "@tulpor/api-client";
import type { ReferralSource } from "@tulpor/schemas";
import { SOURCES_WITH_NOTE } from "../referrals/referral-options";

/** The new-patient form as typed. */
export interface NewPatientForm {
  last_name: string;
  first_name: string;
  patronymic: string;
  phone: string;
  dob: string;
  gender: "" | "male" | "female" | "other";
  address: string;
  referral_source: ReferralSource | null;
  referral_notes: string;
}

/**
 * The body of patients.create: both names, and every other field only when it holds something.
 * The note goes only with a source that asks for it, so a note typed for an earlier choice is not
 * sent with another source.
 */
export function newPatientBody(form: NewPatientForm): NewPatientBody {
  const body: NewPatientBody = { last_name: form.last_name.trim(), first_name: form.first_name.trim() };
  const optional = {
    patronymic: form.patronymic.trim(),
    phone: form.phone.trim(),
    dob: form.dob,
    address: form.address.trim(),
  };
  for (const [field, value] of Object.entries(optional)) if (value !== "") body[field] = value;
  if (form.gender !== "") body.gender = form.gender;
  if (form.referral_source !== null) {
    body.referral_source = form.referral_source;
    const note = form.referral_notes.trim();
    if (SOURCES_WITH_NOTE.has(form.referral_source) && note !== "") body.referral_notes = note;
  }
  return body;
}
