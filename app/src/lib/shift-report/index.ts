// Shift reports on paper: the A4 PDF and the receipt-width printout, and their settings.
export * from "./settings";
export type * from "./types";
export { printShiftReport, downloadBlob } from "./print-shift-report";
export { thermalShiftReportContent, thermalShiftReportHtml, thermalShiftReportRows } from "./thermal";
