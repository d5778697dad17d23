import { paymentReceiptHtml, printReceiptHybrid, type PrintResult } from "../../lib/print-receipt";
import { receiptContent, receiptDateText, receiptHtmlArgs, type ReceiptData } from "./receipt";

/** Sends the payment receipt down the printing paths; the last one opens the browser's print dialog. */
export function printPaymentReceipt(receipt: ReceiptData, clinicName: string, now = new Date()): Promise<PrintResult> {
  const date = receiptDateText(now);
  return printReceiptHybrid(
    receiptContent(receipt, clinicName, date),
    paymentReceiptHtml(receiptHtmlArgs(receipt, clinicName, date)),
    "receipt",
  );
}
