import { z } from "zod";
import "../zod-config";
import { PrescriptionStatusEnum } from "./enums";
import { isoMoment, scheduleTime, uuid } from "./patterns";

export const PrescriptionSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  patient_id: uuid(),
  doctor_id: uuid(),
  appointment_id: uuid().nullable().optional(),
  stay_id: uuid().nullable().optional(),
  rx_number: z.string().nullable().optional(),
  status: PrescriptionStatusEnum,
  diagnosis_code: z.string().nullable().optional(),
  diagnosis_text: z.string().nullable().optional(),
  instructions: z.string().nullable().optional(),
  valid_until: z.string().nullable().optional(),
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
  medication_name_snapshot: z.string(),
  dosage: z.string().nullable().optional(),
  route: z.string().nullable().optional(),
  frequency: z.string().nullable().optional(),
  duration: z.string().nullable().optional(),
  quantity: z.int().gt(0),
  dispensed_qty: z.int().min(0),
  unit_price_snapshot: z.int().nullable().optional(),
  notes: z.string().nullable().optional(),
  created_at: isoMoment(),
});
export type PrescriptionItem = z.infer<typeof PrescriptionItemSchema>;

export const ScheduleSlotSchema = z.object({
  time: scheduleTime(),
  label: z.string().optional(),
});
export type ScheduleSlot = z.infer<typeof ScheduleSlotSchema>;

export const CreatePrescriptionItemSchema = z.object({
  medication_id: uuid().optional(),
  medication_name_snapshot: z.string().min(1),
  dosage: z.string().optional(),
  route: z.string().optional(),
  frequency: z.string().optional(),
  duration: z.string().optional(),
  quantity: z.int().gt(0).default(1),
  unit_price_snapshot: z.int().min(0).optional(),
  notes: z.string().optional(),
  schedule_times: z.array(ScheduleSlotSchema).optional(),
  days_count: z.int().gt(0).optional(),
  assigned_nurse_id: uuid().optional(),
});
export type CreatePrescriptionItem = z.infer<typeof CreatePrescriptionItemSchema>;

export const CreatePrescriptionSchema = z.object({
  patient_id: uuid(),
  appointment_id: uuid().optional(),
  stay_id: uuid().optional(),
  diagnosis_code: z.string().optional(),
  diagnosis_text: z.string().optional(),
  instructions: z.string().max(4000).optional(),
  valid_until: z.string().optional(),
  items: z.array(CreatePrescriptionItemSchema).min(1),
  sign: z.boolean().default(false),
  dispense_at_pharmacy: z.boolean().default(false),
});
export type CreatePrescription = z.infer<typeof CreatePrescriptionSchema>;
