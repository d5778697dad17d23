import { z } from "zod";
import { api } from "../../../lib/api";

// A payment's detail, read through GET /transactions/{id} of the cash desk. The page checks the
// answer's shape itself and keeps only what it uses.
const whole = z.number().int();

export const transactionDetailSchema = z.object({
  id: z.string(),
  kind: z.string(),
  occurred_at: z.string(),
  patient_id: z.string().nullable(),
  patient_name: z.string().nullable(),
  patient_phone: z.string().nullable(),
  doctor_id: z.string().nullable(),
  doctor_name: z.string().nullable(),
  cashier_name: z.string().nullable(),
  payment_method: z.string().nullable(),
  notes: z.string().nullable(),
  is_void: z.boolean(),
  items: z.array(
    z.object({
      service_id: z.string().nullable(),
      name: z.string(),
      quantity: whole,
      unit_price_uzs: whole,
      discount_uzs: whole,
      final_amount_uzs: whole,
    }),
  ),
  payments: z.array(z.object({ method: z.string(), amount_uzs: whole })),
  total_uzs: whole,
  paid_uzs: whole,
  debt_uzs: whole,
  status: z.string(),
});
export type TransactionDetail = z.output<typeof transactionDetailSchema>;

export async function readTransaction(id: string): Promise<TransactionDetail> {
  const answer = await api.get(`/api/v1/transactions/${encodeURIComponent(id)}`);
  return transactionDetailSchema.parse(answer);
}
