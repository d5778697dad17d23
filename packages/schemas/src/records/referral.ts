import { z } from "zod";
import "../zod-config";
import { lineText, noteText } from "./text-limits";
import { ReferralKindEnum, ReferralStatusEnum, ReferralUrgencyEnum } from "./enums";
import { isoMoment, uuid } from "./patterns";

export const ServiceReferralSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  patient_id: uuid(),
  appointment_id: uuid().nullable().optional(),
  stay_id: uuid().nullable().optional(),
  doctor_id: uuid(),
  referral_kind: ReferralKindEnum,
  target_service_id: uuid().nullable().optional(),
  target_diagnostic_type_id: uuid().nullable().optional(),
  target_lab_test_id: uuid().nullable().optional(),
  target_room_id: uuid().nullable().optional(),
  urgency: ReferralUrgencyEnum,
  status: ReferralStatusEnum,
  clinical_indication: noteText().nullable().optional(),
  notes: noteText().nullable().optional(),
  fulfilled_transaction_id: uuid().nullable().optional(),
  fulfilled_at: isoMoment().nullable().optional(),
  fulfilled_by: uuid().nullable().optional(),
  created_at: isoMoment(),
  updated_at: isoMoment(),
  created_by: uuid(),
});
export type ServiceReferral = z.infer<typeof ServiceReferralSchema>;

/** Creation: the referring doctor, status and time stamps are set by the server. */
export const CreateServiceReferralSchema = z.object({
  patient_id: uuid(),
  appointment_id: uuid().nullable().optional(),
  stay_id: uuid().nullable().optional(),
  target_service_id: uuid().nullable().optional(),
  target_diagnostic_type_id: uuid().nullable().optional(),
  target_lab_test_id: uuid().nullable().optional(),
  target_room_id: uuid().nullable().optional(),
  target_doctor_id: uuid().nullable().optional(),
  referral_kind: ReferralKindEnum,
  target_specialty: lineText("code").optional(),
  urgency: ReferralUrgencyEnum.default("routine"),
  clinical_indication: noteText().optional(),
  notes: noteText().optional(),
});
export type CreateServiceReferral = z.infer<typeof CreateServiceReferralSchema>;
