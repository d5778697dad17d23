import { z } from "zod";
import "../zod-config";
import { GenderEnum, ReferralSourceEnum } from "./enums";
import { email, uuid } from "./patterns";

const optionalText = () => z.string().nullable().optional();

/** The fields a client may give; shared by the record, its creation and its update. */
const patientFields = {
  first_name: optionalText(),
  last_name: optionalText(),
  patronymic: optionalText(),
  dob: optionalText(),
  gender: GenderEnum.nullable().optional(),
  phone: optionalText(),
  secondary_phone: optionalText(),
  email: email().nullable().optional(),
  id_number: optionalText(),
  id_type: z.enum(["passport", "id", "driver"]).nullable().optional(),
  address: optionalText(),
  city: optionalText(),
  region: optionalText(),
  referral_source: ReferralSourceEnum.nullable().optional(),
  referral_notes: optionalText(),
  referral_partner_id: uuid().nullable().optional(),
};

export const PatientSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  full_name: z.string().min(2),
  ...patientFields,
  tags: z.array(z.string()).default([]),
  loyalty_points: z.int().default(0),
  created_at: z.string(),
  updated_at: z.string(),
});
export type Patient = z.infer<typeof PatientSchema>;

/** Creation: the server sets id, clinic, time stamps and points, and composes full_name. */
export const CreatePatientSchema = z.object({
  full_name: z.string().min(2).optional(),
  ...patientFields,
  tags: z.array(z.string()).default([]),
});
export type CreatePatient = z.infer<typeof CreatePatientSchema>;

/** Update: only the fields that change; nothing is defaulted, so an absent field stays as it is. */
export const UpdatePatientSchema = z.object({
  full_name: z.string().min(2).optional(),
  ...patientFields,
  tags: z.array(z.string()).optional(),
});
export type UpdatePatient = z.infer<typeof UpdatePatientSchema>;
