import { z } from "zod";
import "../zod-config";
import { lineText } from "./text-limits";

export const RECEIPT_FONT_FAMILIES = [
  "mono_courier",
  "mono_jetbrains",
  "mono_roboto",
  "mono_consolas",
  "sans_inter",
  "sans_arial",
  "sans_helvetica",
  "sans_verdana",
  "sans_tahoma",
  "serif_times",
  "serif_georgia",
  "serif_garamond",
] as const;

export const ReceiptFontFamilyEnum = z.enum(RECEIPT_FONT_FAMILIES);
export const ReceiptFontWeightEnum = z.enum(["light", "normal", "medium", "bold"]);

/** A printed text of the receipt: one line, bounded; null when the receipt has none. */
const printedLine = () => lineText("title").nullable();

/**
 * The clinic's receipt appearance as PATCH /auth/clinic/receipt-settings stores it: the whole
 * record every time, each number inside the range the settings page offers.
 */
export const ReceiptSettingsSchema = z.object({
  paper_width: z.enum(["58mm", "80mm"]),
  font_family: ReceiptFontFamilyEnum,
  font_size: z.number().min(8).max(24),
  font_weight: ReceiptFontWeightEnum,
  font_style: z.enum(["normal", "italic"]),
  line_height: z.number().min(1).max(2),
  brand_name: printedLine(),
  slogan: printedLine(),
  qr_text: lineText("address").nullable(),
  qr_enabled: z.boolean(),
  qr_size_mm: z.number().min(10).max(50),
  show_transaction_id: z.boolean(),
  show_doctor: z.boolean(),
  show_doctor_specialty: z.boolean(),
  show_cashier: z.boolean(),
  footer_note: printedLine(),
});
export type ReceiptSettingsRecord = z.infer<typeof ReceiptSettingsSchema>;
