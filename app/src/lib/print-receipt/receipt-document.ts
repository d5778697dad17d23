import { escapeHtml } from "./html-escape";
import { qrPixelSize, qrSvgMarkup } from "./qr-image";
import { DEFAULT_RECEIPT_SETTINGS, RECEIPT_FONT_FAMILY_CSS, RECEIPT_FONT_WEIGHT_CSS } from "./settings-defaults";
import type { ReceiptSettings } from "./types";

/** Printable width inside the paper's margins. */
const CONTENT_WIDTH_MM = { "58mm": 48, "80mm": 72 } as const;

function lookup<T>(table: Record<string, T>, key: unknown, fallback: T): T {
  return typeof key === "string" && Object.hasOwn(table, key) ? (table[key] ?? fallback) : fallback;
}

function positiveOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
}

/** The receipt paper's style sheet for the given settings (missing or unknown values fall back). */
export function receiptStyleSheet(settings: ReceiptSettings): string {
  const paper = settings.paper_width === "58mm" ? "58mm" : "80mm";
  const width = CONTENT_WIDTH_MM[paper];
  const base = positiveOr(settings.font_size, DEFAULT_RECEIPT_SETTINGS.font_size);
  const family = lookup(RECEIPT_FONT_FAMILY_CSS, settings.font_family, RECEIPT_FONT_FAMILY_CSS.mono_courier);
  const weight = lookup(RECEIPT_FONT_WEIGHT_CSS, settings.font_weight, RECEIPT_FONT_WEIGHT_CSS.normal);
  const style = settings.font_style === "italic" ? "italic" : "normal";
  const lineHeight = positiveOr(settings.line_height, DEFAULT_RECEIPT_SETTINGS.line_height);
  return `
@page { size: ${paper} auto; margin: 0; }
html, body { margin: 0; padding: 0; background: #fff; color: #000; }
body {
  width: ${width}mm; padding: 3mm 3mm 3mm 6mm;
  font-family: ${family}; font-size: ${base}px; font-weight: ${weight}; font-style: ${style};
  line-height: ${lineHeight};
}
@media print { body { padding: 2mm 2mm 2mm 6mm; } }
.center { text-align: center; }
.big { font-size: ${base + 14}px; font-weight: 900; }
.bold { font-weight: 700; }
.muted { color: #444; }
.small { font-size: ${Math.max(8, base - 2)}px; }
.line { border-top: 1px dashed #000; margin: 6px 0; }
.row { display: flex; justify-content: space-between; gap: 8px; }
.r { text-align: right; }
.brand { font-size: ${base + 4}px; font-weight: 900; letter-spacing: 1px; }
.slogan { font-style: italic; }
table { width: 100%; border-collapse: collapse; }
td { vertical-align: top; padding: 0; }
.qr { display: block; margin: 6px auto; }
`;
}

/** The receipt body framed by the brand heading, slogan, QR block and footer note of the settings. */
export function receiptBody(bodyHtml: string, settings: ReceiptSettings): string {
  const parts: string[] = [];
  if (settings.brand_name) parts.push(`<div class="center brand">${escapeHtml(settings.brand_name)}</div>`);
  if (settings.slogan) parts.push(`<div class="center muted slogan small">${escapeHtml(settings.slogan)}</div>`);
  parts.push(bodyHtml);
  if (settings.qr_enabled && settings.qr_text) {
    const px = qrPixelSize(settings.qr_size_mm);
    parts.push(
      `<div class="line"></div>`,
      `<div class="center">${qrSvgMarkup(settings.qr_text, px)}</div>`,
    );
  }
  if (settings.footer_note) parts.push(`<div class="center muted small">${escapeHtml(settings.footer_note)}</div>`);
  return parts.join("");
}

/** A whole printable document: doctype, UTF-8, the title, a style sheet and the body. */
export function printableDocument(title: string, styleSheet: string, bodyHtml: string): string {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title><style>${styleSheet}</style></head><body>${bodyHtml}</body></html>`;
}
