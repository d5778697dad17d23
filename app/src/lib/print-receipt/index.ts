// The receipt printing module: every page that hands the patient a piece of paper prints through
// it. A printout is described twice, as a ThermalContent document for the silent paths and as
// HTML for the browser's print dialog; printReceiptHybrid picks the path.
import { api } from "../api";
import { printThroughPaths } from "./hybrid";
import type { PrintoutKind, PrintResult, ReceiptSettings, ThermalReceiptContent } from "./types";

export type * from "./types";
export {
  DEFAULT_RECEIPT_FOOTER,
  DEFAULT_RECEIPT_SETTINGS,
  RECEIPT_FONT_FAMILY_CSS,
  RECEIPT_FONT_FAMILY_LABELS,
  RECEIPT_FONT_WEIGHT_CSS,
  RECEIPT_FONT_WEIGHT_LABELS,
} from "./settings-defaults";
export {
  RECEIPT_STORAGE_KEYS,
  clearPharmacyReceiptSettings,
  getDesktopPrinterName,
  getPharmacyReceiptSettings,
  getReceiptSettings,
  getReceiptWidth,
  hasPharmacyReceiptOverride,
  setDesktopPrinterName,
  setPharmacyReceiptSettings,
  setReceiptSettingsCache,
  setReceiptWidth,
} from "./settings-store";
export { escapeHtml } from "./html-escape";
export { RECEIPT_LANGUAGE, receiptText } from "./receipt-language";
export { printReceipt } from "./print-receipt";
export { printA4Document } from "./print-a4";
export { paymentReceiptHtml } from "./payment-receipt-html";
export { queueTicketHtml } from "./queue-ticket-html";
export { transactionReceiptA4Html } from "./transaction-receipt-a4-html";
export { inpatientDischargeReceiptHtml } from "./inpatient-discharge-receipt-html";

/**
 * Prints a receipt by the first path that works: the desktop host's chosen printer (silent), the
 * clinic's default network printer through the server (silent), or the browser's print dialog
 * with `fallbackHtml` and `fallbackSettings`. Never rejects; the result names the path taken and,
 * for the network path, the server's job id.
 */
export function printReceiptHybrid(
  content: ThermalReceiptContent,
  fallbackHtml: string,
  kind: PrintoutKind = "receipt",
  fallbackSettings?: Partial<ReceiptSettings>,
): Promise<PrintResult> {
  return printThroughPaths(api.printers, content, fallbackHtml, kind, fallbackSettings);
}
