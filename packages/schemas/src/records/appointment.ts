import { z } from "zod";
import "../zod-config";
import { lineText, noteText, TEXT_LIMITS } from "./text-limits";
import { AppointmentStatusEnum } from "./enums";
import { uuid } from "./patterns";

export const AppointmentSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  patient_id: uuid(),
  doctor_id: uuid().nullable(),
  service_id: uuid().nullable(),
  room_id: uuid().nullable(),
  scheduled_at: z.string().max(TEXT_LIMITS.code),
  duration_min: z.int().gt(0),
  status: AppointmentStatusEnum,
  service_name_snapshot: lineText("title").nullable(),
  service_price_snapshot: z.int().nullable(),
  reason: noteText().nullable(),
  notes: noteText().nullable(),
  created_at: z.string(),
});
export type Appointment = z.infer<typeof AppointmentSchema>;
