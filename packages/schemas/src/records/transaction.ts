import { z } from "zod";
import "../zod-config";
import { lineText, TEXT_LIMITS } from "./text-limits";
import { PaymentMethodEnum } from "./enums";
import { uuid } from "./patterns";

export const TransactionItemSchema = z.object({
  service_id: uuid().optional(),
  name: lineText("title"),
  price: z.int(),
  quantity: z.int().min(1).default(1),
});
export type TransactionItem = z.infer<typeof TransactionItemSchema>;

export const TransactionKindEnum = z.enum(["payment", "refund", "deposit", "adjustment"]);

export const CreateTransactionSchema = z.object({
  patient_id: uuid().optional(),
  appointment_id: uuid().optional(),
  amount_uzs: z.int(),
  payment_method: PaymentMethodEnum,
  kind: TransactionKindEnum.default("payment"),
  items: z.array(TransactionItemSchema).max(TEXT_LIMITS.list_items).default([]),
});
export type CreateTransaction = z.infer<typeof CreateTransactionSchema>;
