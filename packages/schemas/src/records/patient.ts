import { z } from "zod";
import "../zod-config";
import { GenderEnum, ReferralSourceEnum } from "./enums";
import { birthDate } from "./day";
import { email, uuid } from "./patterns";
import { lineText, noteText, TEXT_LIMITS, type TextKind } from "./text-limits";

const optionalText = (kind: TextKind) => lineText(kind).nullable().optional();
const tag = () => lineText("tag");

/** The fields a client may give; shared by the record, its creation and its update. */
const patientFields = {
  first_name: optionalText("name_part"),
  last_name: optionalText("name_part"),
  patronymic: optionalText("name_part"),
  gender: GenderEnum.nullable().optional(),
  phone: optionalText("phone"),
  secondary_phone: optionalText("phone"),
  email: email().max(TEXT_LIMITS.email).nullable().optional(),
  id_number: optionalText("code"),
  id_type: z.enum(["passport", "id", "driver"]).nullable().optional(),
  address: optionalText("address"),
  city: optionalText("title"),
  region: optionalText("title"),
  referral_source: ReferralSourceEnum.nullable().optional(),
  referral_notes: noteText().nullable().optional(),
  referral_partner_id: uuid().nullable().optional(),
};

export const PatientSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  full_name: lineText("full_name").min(2),
  ...patientFields,
  dob: z.string().nullable().optional(),
  tags: z.array(tag()).max(TEXT_LIMITS.tags).default([]),
  loyalty_points: z.int().default(0),
  created_at: z.string(),
  updated_at: z.string(),
});
export type Patient = z.infer<typeof PatientSchema>;

/** Creation: the server sets id, clinic, time stamps and points, and composes full_name. */
export const CreatePatientSchema = z.object({
  full_name: lineText("full_name").min(2).optional(),
  ...patientFields,
  dob: birthDate().nullable().optional(),
  tags: z.array(tag()).max(TEXT_LIMITS.tags).default([]),
});
export type CreatePatient = z.infer<typeof CreatePatientSchema>;

/** Update: only the fields that change; nothing is defaulted, so an absent field stays as it is. */
export const UpdatePatientSchema = z.object({
  full_name: lineText("full_name").min(2).optional(),
  ...patientFields,
  dob: birthDate().nullable().optional(),
  tags: z.array(tag()).max(TEXT_LIMITS.tags).optional(),
});
export type UpdatePatient = z.infer<typeof UpdatePatientSchema>;
