import type { z } from "zod";
import { AppointmentSchema } from "./appointment";
import { I18nTextSchema } from "./enums";
import { CreatePatientSchema, PatientSchema, UpdatePatientSchema } from "./patient";
import {
  CreatePrescriptionItemSchema,
  CreatePrescriptionSchema,
  PrescriptionItemSchema,
  PrescriptionSchema,
  ScheduleSlotSchema,
} from "./prescription";
import { CreateServiceReferralSchema, ServiceReferralSchema } from "./referral";
import { ReceiptSettingsSchema } from "./receipt-settings";
import { ServiceSchema } from "./service";
import { CreateTransactionSchema, TransactionItemSchema } from "./transaction";

/** Every shared record by name: the names the server and the case table use. */
export const RECORD_SCHEMAS = {
  I18nTextSchema,
  PatientSchema,
  CreatePatientSchema,
  UpdatePatientSchema,
  AppointmentSchema,
  ServiceSchema,
  TransactionItemSchema,
  CreateTransactionSchema,
  ServiceReferralSchema,
  CreateServiceReferralSchema,
  PrescriptionSchema,
  PrescriptionItemSchema,
  ScheduleSlotSchema,
  CreatePrescriptionItemSchema,
  CreatePrescriptionSchema,
  ReceiptSettingsSchema,
} satisfies Record<string, z.ZodType>;

export type RecordSchemaName = keyof typeof RECORD_SCHEMAS;
