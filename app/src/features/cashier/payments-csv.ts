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

const HEADER = ["Sana/Vaqt", "Bemor", "Telefon", "Xizmatlar", "To'lov usuli", "Tur", "Summa", "Holat"];

/**
 * A cell a spreadsheet would read as a formula (it starts with =, +, - or @, also after leading
 * tabs or carriage returns) gets a leading apostrophe, so patient-typed text is never run.
 * Amounts are written by the code itself and stay numbers.
 */
export function neutralised(text: string): string {
  return /^[\t\r]*[=+\-@]/.test(text) ? `'${text}` : text;
}

const quoted = (text: string) => `"${text.replaceAll('"', '""')}"`;

/** The file's text: a byte-order mark, a header row and one row per payment. */
export function paymentsCsv(rows: readonly CsvTransaction[]): string {
  const lines = [HEADER.map(quoted).join(",")];
  for (const row of rows) {
    const cells = [
      neutralised(receiptDateText(new Date(row.created_at))),
      neutralised(row.patient?.full_name ?? ""),
      neutralised(row.patient?.phone ?? ""),
      neutralised(row.items.map((item) => `${item.service_name_snapshot} ×${item.quantity}`).join("; ")),
      neutralised(row.payment_method ?? ""),
      neutralised(row.kind),
      String(Math.trunc(row.amount_uzs)),
      row.is_void ? "Bekor qilingan" : "",
    ];
    lines.push(cells.map(quoted).join(","));
  }
  return `\uFEFF${lines.join("\n")}`;
}

/** "kassa-<first day>_<last day>.csv" ("YYYY-MM-DD" days, or ISO moments whose first ten characters are taken). */
export function paymentsCsvFileName(from: string, to: string): string {
  return `kassa-${from.slice(0, 10)}_${to.slice(0, 10)}.csv`;
}

export const CSV_MIME = "text/csv;charset=utf-8";
