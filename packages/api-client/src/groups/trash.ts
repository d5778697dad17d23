import { z } from "zod";
import { checked } from "../answer";
import type { HttpMethods } from "../client";
import { queryString } from "../query";

export type TrashKind = "transaction" | "pharmacy_sale" | "inpatient";

export const trashEntrySchema = z.object({
  id: z.string(),
  kind: z.string(),
  source_id: z.string(),
  reason: z.string(),
  summary: z.object({
    title: z.string(),
    occurred_at: z.string().nullable(),
    patient_name: z.string().nullable(),
    doctor_name: z.string().nullable(),
    shift_label: z.string().nullable(),
    services: z.array(
      z.object({ name: z.string(), type: z.string().nullable(), qty: z.number().int(), amount: z.number().int() }),
    ),
    total_uzs: z.number().int(),
    paid_uzs: z.number().int(),
    debt_uzs: z.number().int(),
  }),
  deleted_at: z.string(),
  restored_at: z.string().nullable(),
  deleted_by_name: z.string().nullable(),
});
export type TrashEntry = z.output<typeof trashEntrySchema>;

export function createTrashGroup(http: HttpMethods) {
  return {
    list: (kind?: TrashKind, includeRestored?: boolean) =>
      checked(
        z.array(trashEntrySchema),
        http.get(`/api/v1/trash${queryString({ kind, include_restored: includeRestored ? "true" : undefined })}`),
      ),
    /** Brings the record back into the books; needs the clinic's journal PIN. */
    restore: (id: string, pin: string) =>
      checked(z.object({ ok: z.boolean(), id: z.string() }), http.post("/api/v1/trash/restore", { id, pin })),
  };
}

export type TrashGroup = ReturnType<typeof createTrashGroup>;
