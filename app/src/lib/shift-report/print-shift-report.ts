import { printReceiptHybrid, type PrintResult } from "../print-receipt";
import { getShiftReportSettings, type ShiftReportSettings } from "./settings";
import { thermalFontSizes, thermalShiftReportContent, thermalShiftReportHtml, type ThermalWidth } from "./thermal";
import type { ShiftReportData, ShiftReportFormat } from "./types";

/** Hands a file to the browser as a download. */
export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    // The download has taken the data once the click has been handled.
    window.setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
}

/** Builds the A4 PDF (the PDF code and its fonts load only when first asked for) and downloads it. */
async function downloadA4(data: ShiftReportData, settings: ShiftReportSettings): Promise<void> {
  const [{ shiftReportPdf, shiftReportFileName }, { loadPdfFonts }] = await Promise.all([import("./a4-pdf"), import("./fonts")]);
  const doc = shiftReportPdf(data, settings, await loadPdfFonts());
  downloadBlob(doc.output("blob"), shiftReportFileName(data));
}

/**
 * Prints a shift report: "a4" downloads the PDF; "80mm" and "58mm" go down the receipt printing
 * paths (the desktop program's printer, the clinic's network printer, else the browser's print
 * dialog on receipt paper of that width).
 */
export async function printShiftReport(
  data: ShiftReportData,
  format: ShiftReportFormat = "a4",
  settings: ShiftReportSettings = getShiftReportSettings(),
): Promise<PrintResult | { method: "pdf" }> {
  if (format === "a4") {
    await downloadA4(data, settings);
    return { method: "pdf" };
  }
  const width: ThermalWidth = format;
  return printReceiptHybrid(thermalShiftReportContent(data, settings, width), thermalShiftReportHtml(data, settings, width), "other", {
    paper_width: width,
    font_size: thermalFontSizes(settings, width).base,
    brand_name: null,
    slogan: null,
    qr_enabled: false,
    footer_note: null,
  });
}
