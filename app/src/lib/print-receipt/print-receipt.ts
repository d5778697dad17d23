import { printInHiddenFrame } from "./print-frame";
import { printableDocument, receiptBody, receiptStyleSheet } from "./receipt-document";
import { getReceiptSettings } from "./settings-store";
import type { ReceiptSettings } from "./types";

/** A receipt with a QR code gets a little longer to lay out before the dialog opens. */
const DELAY_WITH_QR_MS = 800;
const DELAY_MS = 250;

/**
 * Prints an HTML body on receipt paper through the browser's print dialog, with the clinic's
 * receipt settings overlaid by `override`.
 */
export function printReceipt(html: string, override?: Partial<ReceiptSettings>): void {
  const settings: ReceiptSettings = { ...getReceiptSettings(), ...override };
  const withQr = Boolean(settings.qr_enabled && settings.qr_text);
  printInHiddenFrame(printableDocument("Chek", receiptStyleSheet(settings), receiptBody(html, settings)), {
    delayMs: withQr ? DELAY_WITH_QR_MS : DELAY_MS,
    errorLabel: "Print xato:",
    errorAlert: "Chop etish xato berdi. Brauzeringizdan Ctrl+P bilan urinib ko'ring.",
  });
}
