import { z } from "zod";
import "../zod-config";
import { lineText, noteText, TEXT_LIMITS } from "./text-limits";
import { PrescriptionStatusEnum } from "./enums";
import { isoMoment, scheduleTime, uuid } from "./patterns";

export const PrescriptionSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  patient_id: uuid(),
  doctor_id: uuid(),
  appointment_id: uuid().nullable().optional(),
  stay_id: uuid().nullable().optional(),
  rx_number: lineText("code").nullable().optional(),
  status: PrescriptionStatusEnum,
  diagnosis_code: lineText("code").nullable().optional(),
  diagnosis_text: noteText().nullable().optional(),
  instructions: noteText("long_text").nullable().optional(),
  valid_until: lineText("code").nullable().optional(),
  is_signed: z.boolean(),
  signed_at: isoMoment().nullable().optional(),
  total_estimated_uzs: z.int().min(0),
  created_at: isoMoment(),
  updated_at: isoMoment(),
  created_by: uuid(),
});
export type Prescription = z.infer<typeof PrescriptionSchema>;

export const PrescriptionItemSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  prescription_id: uuid(),
  medication_id: uuid().nullable().optional(),
  medication_name_snapshot: lineText("title"),
  dosage: lineText("title").nullable().optional(),
  route: lineText("title").nullable().optional(),
  frequency: lineText("title").nullable().optional(),
  duration: lineText("title").nullable().optional(),
  quantity: z.int().gt(0),
  dispensed_qty: z.int().min(0),
  unit_price_snapshot: z.int().nullable().optional(),
  notes: noteText().nullable().optional(),
  created_at: isoMoment(),
});
export type PrescriptionItem = z.infer<typeof PrescriptionItemSchema>;

export const ScheduleSlotSchema = z.object({
  time: scheduleTime(),
  label: lineText("title").optional(),
});
export type ScheduleSlot = z.infer<typeof ScheduleSlotSchema>;

export const CreatePrescriptionItemSchema = z.object({
  medication_id: uuid().optional(),
  medication_name_snapshot: lineText("title").min(1),
  dosage: lineText("title").optional(),
  route: lineText("title").optional(),
  frequency: lineText("title").optional(),
  duration: lineText("title").optional(),
  quantity: z.int().gt(0).default(1),
  unit_price_snapshot: z.int().min(0).optional(),
  notes: noteText().optional(),
  schedule_times: z.array(ScheduleSlotSchema).max(TEXT_LIMITS.list_items).optional(),
  days_count: z.int().gt(0).optional(),
  assigned_nurse_id: uuid().optional(),
});
export type CreatePrescriptionItem = z.infer<typeof CreatePrescriptionItemSchema>;

export const CreatePrescriptionSchema = z.object({
  patient_id: uuid(),
  appointment_id: uuid().optional(),
  stay_id: uuid().optional(),
  diagnosis_code: lineText("code").optional(),
  diagnosis_text: noteText().optional(),
  instructions: noteText("long_text").optional(),
  valid_until: lineText("code").optional(),
  items: z.array(CreatePrescriptionItemSchema).min(1).max(TEXT_LIMITS.list_items),
  sign: z.boolean().default(false),
  dispense_at_pharmacy: z.boolean().default(false),
});
export type CreatePrescription = z.infer<typeof CreatePrescriptionSchema>;
