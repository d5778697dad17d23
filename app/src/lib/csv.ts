// CSV files the desks export (journal, payments). One writer, so every export quotes, neutralises
// and encodes the same way and opens cleanly in a spreadsheet program.

export type CsvValue = string | number | null | undefined;

export const CSV_MIME_TYPE = "text/csv;charset=utf-8";

/** The UTF-8 byte-order mark: spreadsheet programs then read Uzbek and Cyrillic letters right. */
export const CSV_BOM = "\uFEFF";

/**
 * A cell a spreadsheet would run as a formula starts with one of these (tab and carriage return
 * too: some programs drop them and read what follows).
 */
const FORMULA_START = /^[=+\-@\t\r]/;
/** A plain signed number is data, not a formula: "-50000" stays a number. */
const PLAIN_NUMBER = /^-?\d+(\.\d+)?$/;

/** The text of a cell with a formula start neutralised by a leading apostrophe. */
export function neutralisedCsvText(value: CsvValue): string {
  if (value === null || value === undefined) return "";
  const text = String(value);
  if (PLAIN_NUMBER.test(text)) return text;
  return FORMULA_START.test(text) ? `'${text}` : text;
}

/** One cell: always in double quotes, inner double quotes doubled. */
export function csvCell(value: CsvValue): string {
  return `"${neutralisedCsvText(value).replace(/"/g, '""')}"`;
}

/** The whole file: byte-order mark, cells joined by commas, rows by line feeds. */
export function csvText(rows: readonly (readonly CsvValue[])[]): string {
  return CSV_BOM + rows.map((row) => row.map(csvCell).join(",")).join("\n");
}

/** Hands the rows to the browser as a download named `fileName`. */
export function downloadCsv(fileName: string, rows: readonly (readonly CsvValue[])[]): void {
  const blob = new Blob([csvText(rows)], { type: CSV_MIME_TYPE });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The click has started the download; the object URL can go on the next turn.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
