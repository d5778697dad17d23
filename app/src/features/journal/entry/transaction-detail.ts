import type { TransactionDetail } from "@tulpor/api-client";
import { api } from "../../../lib/api";

// A payment's detail, read through the cash desk's GET /transactions/{id}; the client checks the
// answer's shape.
export type { TransactionDetail };

export function readTransaction(id: string): Promise<TransactionDetail> {
  return api.transactions.get(id);
}
