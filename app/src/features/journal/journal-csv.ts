import type { CsvValue } from "../../lib/csv";
import { paymentMethodLabel } from "../../lib/payment-method-labels";
import type { FeedEntry } from "./feed-types";
import { itemsText, statusMeta } from "./journal-labels";
import { dateTimeText } from "../../lib/uz-moment";

export const JOURNAL_CSV_HEADER = [
  "Sana/Vaqt", "Bo'lim", "Bemor", "Telefon", "Kasallik/izoh", "Xizmat turi", "Shifokor", "Kassir", "To'lov usuli", "Summa", "Holat", "Bekor qilingan", "Izoh",
] as const;

/**
 * The journal's CSV rows: the header, then every read row (the status filter does not apply).
 * `sourceLabel` names a row's section as the page shows it.
 */
export function journalCsvRows(rows: readonly FeedEntry[], sourceLabel: (source: string) => string): CsvValue[][] {
  return [
    [...JOURNAL_CSV_HEADER],
    ...rows.map((row) => [
      dateTimeText(row.occurred_at),
      row.department ?? sourceLabel(row.source),
      row.patient_name,
      row.patient_phone,
      row.diagnosis ?? row.description,
      itemsText(row),
      row.doctor_name,
      row.cashier_name,
      row.payment_method ? paymentMethodLabel(row.payment_method) : "",
      row.amount_uzs,
      statusMeta(row.status)?.label ?? row.status,
      row.is_void ? "Ha" : "",
      row.note,
    ]),
  ];
}

/** "journal-<today's UTC date>.csv". */
export function journalCsvFileName(now: Date): string {
  return `journal-${now.toISOString().slice(0, 10)}.csv`;
}
