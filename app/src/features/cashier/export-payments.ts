import type { CashRegister } from "@tulpor/api-client";
import { api } from "../../lib/api";
import { downloadBlob } from "../../lib/shift-report";
import { CSV_MIME, paymentsCsv, paymentsCsvFileName } from "./payments-csv";
import type { Period } from "./period";

export const EXPORT_LIMIT = 1000;

/** Writes the period's payments (cancelled ones too) to a CSV download; answers how many rows. */
export async function exportPayments(period: Period, method: string, register: CashRegister): Promise<number> {
  const rows = await api.cashier.transactions({
    from: period.from,
    to: period.to,
    ...(method === "" ? {} : { method }),
    include_void: true,
    limit: EXPORT_LIMIT,
    register,
  });
  downloadBlob(new Blob([paymentsCsv(rows)], { type: CSV_MIME }), paymentsCsvFileName(period.from, period.to));
  return rows.length;
}
