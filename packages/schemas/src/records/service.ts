import { z } from "zod";
import "../zod-config";
import { lineText } from "./text-limits";
import { I18nTextSchema } from "./enums";
import { uuid } from "./patterns";

export const ServiceSchema = z.object({
  id: uuid(),
  clinic_id: uuid(),
  category_id: uuid().nullable(),
  name_i18n: I18nTextSchema,
  description_i18n: I18nTextSchema.nullable(),
  price_uzs: z.int().min(0),
  duration_min: z.int().gt(0),
  doctor_required: z.boolean(),
  room_type: lineText("code").nullable(),
  is_insurance_covered: z.boolean(),
  is_archived: z.boolean(),
  sort_order: z.int(),
  version: z.int(),
});
export type Service = z.infer<typeof ServiceSchema>;
