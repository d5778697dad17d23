import { csvText, type CsvValue } from "../../lib/csv";
import { receiptDateText } from "../reception/receipt";

/** A payment row as the CSV reads it (the fields of the cashier's transaction list it uses). */
export interface CsvTransaction {
  created_at: string;
  amount_uzs: number;
  kind: string;
  payment_method: string | null;
  is_void: boolean;
  patient: { full_name: string | null; phone: string | null } | null;
  items: { service_name_snapshot: string; quantity: number }[];
}

type Translate = (key: string, fallback: string, options?: Record<string, string>) => string;

/** The header row in the reader's language. */
function header(t: Translate): string[] {
  return [
    t("cashier.csv.moment", "Sana/Vaqt"),
    t("cashier.csv.patient", "Bemor"),
    t("cashier.csv.phone", "Telefon"),
    t("cashier.csv.services", "Xizmatlar"),
    t("cashier.csv.method", "To'lov usuli"),
    t("cashier.csv.kind", "Tur"),
    t("cashier.csv.amount", "Summa"),
    t("cashier.csv.state", "Holat"),
  ];
}

/**
 * A cell a spreadsheet would read as a formula (it starts with =, +, - or @, also after leading
 * tabs or carriage returns) gets a leading apostrophe, so patient-typed text is never run.
 * Amounts are written by the code itself and stay numbers.
 */
export function neutralised(text: string): string {
  return /^[\t\r]*[=+\-@]/.test(text) ? `'${text}` : text;
}

/**
 * The file's text through the shared CSV writer (byte-order mark, quoting): a header row and one
 * row per payment, every text cell neutralised here first.
 */
export function paymentsCsv(rows: readonly CsvTransaction[], t: Translate): string {
  const lines: CsvValue[][] = [header(t)];
  for (const row of rows) {
    lines.push([
      neutralised(receiptDateText(new Date(row.created_at))),
      neutralised(row.patient?.full_name ?? ""),
      neutralised(row.patient?.phone ?? ""),
      neutralised(row.items.map((item) => `${item.service_name_snapshot} ×${item.quantity}`).join("; ")),
      neutralised(row.payment_method ?? ""),
      neutralised(row.kind),
      String(Math.trunc(row.amount_uzs)),
      row.is_void ? t("cashier.csv.voided", "Bekor qilingan") : "",
    ]);
  }
  return csvText(lines);
}

/**
 * "kassa-<first day>_<last day>.csv" in the reader's language ("YYYY-MM-DD" days, or ISO moments
 * whose first ten characters are taken).
 */
export function paymentsCsvFileName(from: string, to: string, t: Translate): string {
  return t("cashier.csv.fileName", "kassa-{{from}}_{{to}}.csv", { from: from.slice(0, 10), to: to.slice(0, 10) });
}

