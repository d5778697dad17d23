import { z } from "zod";
import { checked } from "../answer";
import type { HttpMethods } from "../client";

/** One line of an edited payment. */
export interface EditItemLine {
  service_id: string;
  quantity: number;
  unit_price_uzs: number;
  discount_uzs?: number;
}

export interface EditItemsBody {
  items: EditItemLine[];
  /** The clinic's journal PIN; required. */
  pin: string;
  notes?: string;
  /** Absent: unchanged; null: removed. */
  doctor_id?: string | null;
  /** Split legs of the paid part; absent keeps the legs already paid (cut down to the new total). */
  payments?: { method: string; amount_uzs: number }[];
}

export const editItemsResultSchema = z.object({
  ok: z.boolean(),
  transaction_id: z.string(),
  old_amount_uzs: z.number().int(),
  new_amount_uzs: z.number().int(),
  paid_uzs: z.number().int(),
  debt_uzs: z.number().int(),
  diff_uzs: z.number().int(),
  items_count: z.number().int(),
});
export type EditItemsResult = z.output<typeof editItemsResultSchema>;

export const deleteTransactionResultSchema = z.object({
  ok: z.boolean(),
  kind: z.literal("transaction"),
  source_id: z.string(),
  /** The recycle-bin entry. */
  trash_id: z.string(),
});
export type DeleteTransactionResult = z.output<typeof deleteTransactionResultSchema>;

/**
 * The journal's corrections of a payment, both guarded by the journal PIN. They join the
 * `transactions` group of the cash desk (`get`, `void`, `refund`).
 */
export function createTransactionCorrectionsGroup(http: HttpMethods) {
  return {
    editItems: (id: string, body: EditItemsBody) =>
      checked(editItemsResultSchema, http.patch(`/api/v1/transactions/${encodeURIComponent(id)}/items`, body)),
    /** `reason`: trimmed, 3..500 characters. */
    delete: (id: string, reason: string, pin: string) =>
      checked(deleteTransactionResultSchema, http.delete(`/api/v1/transactions/${encodeURIComponent(id)}`, { reason, pin }, {})),
  };
}

export type TransactionCorrectionsGroup = ReturnType<typeof createTransactionCorrectionsGroup>;
