import type { CashRegister } from "@tulpor/api-client";
import { api } from "../../lib/api";
import { i18n } from "../../lib/i18n";
import { downloadBlob } from "../../lib/shift-report";
import { CSV_MIME_TYPE } from "../../lib/csv";
import { paymentsCsv, paymentsCsvFileName } from "./payments-csv";
import { periodDays, type Period } from "./period";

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
  // Named by the Tashkent days the period covers, not by the UTC dates of its bounds.
  const days = periodDays(period);
  // Written in the page's language, like the page the export was asked from.
  const t = (key: string, fallback: string, options?: Record<string, string>) => i18n.t(key, fallback, options ?? {});
  downloadBlob(new Blob([paymentsCsv(rows, t)], { type: CSV_MIME_TYPE }), paymentsCsvFileName(days.from, days.to, t));
  return rows.length;
}
