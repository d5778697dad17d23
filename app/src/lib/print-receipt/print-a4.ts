import { printInHiddenFrame } from "./print-frame";
import { printableDocument } from "./receipt-document";

const A4_STYLE_SHEET = `
@page { size: A4; margin: 16mm; }
html, body { margin: 0; padding: 0; background: #fff; }
body { font-family: 'Segoe UI', Arial, sans-serif; font-size: 13px; color: #111827; }
h1 { font-size: 18px; margin: 0 0 4px; }
.head { display: flex; justify-content: space-between; align-items: flex-start; gap: 16px; margin-bottom: 16px; }
.meta { display: grid; grid-template-columns: max-content 1fr; gap: 4px 12px; margin-bottom: 16px; }
.meta .k { color: #6b7280; }
table { width: 100%; border-collapse: collapse; margin-bottom: 16px; }
th, td { border: 1px solid #d1d5db; padding: 6px 8px; text-align: left; }
th { background: #f3f4f6; }
.r { text-align: right; font-variant-numeric: tabular-nums; }
th.r, td.r { text-align: right; }
.totals { width: 280px; margin-left: auto; }
.totals .row { display: flex; justify-content: space-between; padding: 2px 0; }
.totals .grand { font-weight: 700; border-top: 1px solid #111827; margin-top: 4px; padding-top: 6px; }
.foot { margin-top: 24px; color: #6b7280; font-size: 11px; }
`;

/** Prints an HTML body on an A4 page through the browser's print dialog. */
export function printA4Document(html: string, title = "Chek"): void {
  printInHiddenFrame(printableDocument(title, A4_STYLE_SHEET, html), {
    delayMs: 250,
    errorLabel: "A4 print xato:",
    errorAlert: "Chop etish xato. Ctrl+P bilan urinib ko'ring.",
  });
}
