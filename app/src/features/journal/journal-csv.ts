import type { CsvValue } from "../../lib/csv";
import type { FeedEntry } from "./feed-types";
import { itemsText, statusMeta } from "./journal-labels";
import { journalMethodText } from "./method-text";
import { dateTimeText } from "../../lib/uz-moment";

type Translate = (key: string, fallback: string) => string;

/** The header row in the reader's language. */
function header(t: Translate): string[] {
  return [
    t("journal.csv.moment", "Sana/Vaqt"),
    t("journal.csv.section", "Bo'lim"),
    t("journal.csv.patient", "Bemor"),
    t("journal.csv.phone", "Telefon"),
    t("journal.csv.diagnosis", "Kasallik/izoh"),
    t("journal.csv.services", "Xizmat turi"),
    t("journal.csv.doctor", "Shifokor"),
    t("journal.csv.cashier", "Kassir"),
    t("journal.csv.method", "To'lov usuli"),
    t("journal.csv.amount", "Summa"),
    t("journal.csv.state", "Holat"),
    t("journal.csv.voided", "Bekor qilingan"),
    t("journal.csv.note", "Izoh"),
  ];
}

function statusText(status: string, t: Translate): string {
  const meta = statusMeta(status);
  return meta === null ? status : t(meta.labelKey, meta.label);
}

/**
 * The journal's CSV rows: the header, then every read row (the status filter does not apply).
 * `sourceLabel` names a row's section as the page shows it.
 */
export function journalCsvRows(rows: readonly FeedEntry[], sourceLabel: (source: string) => string, t: Translate): CsvValue[][] {
  return [
    header(t),
    ...rows.map((row) => [
      dateTimeText(row.occurred_at),
      row.department ?? sourceLabel(row.source),
      row.patient_name,
      row.patient_phone,
      row.diagnosis ?? row.description,
      itemsText(row),
      row.doctor_name,
      row.cashier_name,
      row.payment_method ? journalMethodText(row.payment_method, t) : "",
      row.amount_uzs,
      statusText(row.status, t),
      row.is_void ? t("journal.csv.yes", "Ha") : "",
      row.note,
    ]),
  ];
}

/** "journal-<today's UTC date>.csv". */
export function journalCsvFileName(now: Date): string {
  return `journal-${now.toISOString().slice(0, 10)}.csv`;
}
