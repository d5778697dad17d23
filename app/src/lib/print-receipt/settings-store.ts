import { DEFAULT_RECEIPT_SETTINGS } from "./settings-defaults";
import { readStored, removeStored, writeStored } from "./storage";
import type { ReceiptPaperWidth, ReceiptSettings } from "./types";

/** Local storage keys of the receipt settings. */
export const RECEIPT_STORAGE_KEYS = {
  /** The system printer name chosen for silent desktop printing; empty or absent: none. */
  desktopPrinter: "tulpor.desktop.printer",
  /** "58mm" or "80mm": the desktop path's paper width and the settings' fallback width. */
  width: "tulpor_receipt_width",
  /** JSON of the clinic's settings, a cache of the server copy. */
  clinic: "tulpor_receipt_settings",
  /** JSON of the pharmacy's own settings. */
  pharmacy: "tulpor_receipt_settings_pharmacy",
} as const;

/** The stored JSON object, or null when the key is absent or holds anything but an object. */
function readStoredObject(key: string): Partial<ReceiptSettings> | null {
  const text = readStored(key);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
    return value;
  } catch {
    return null;
  }
}

/** `base` with every field of `partial` that is given (undefined fields leave the base value). */
function overlay(base: ReceiptSettings, partial: Partial<ReceiptSettings> | null | undefined): ReceiptSettings {
  const out: ReceiptSettings = { ...base };
  if (!partial) return out;
  const fields: Record<string, unknown> = { ...partial };
  for (const [key, value] of Object.entries(fields)) {
    if (value !== undefined) (out as unknown as Record<string, unknown>)[key] = value;
  }
  return out;
}

export function getReceiptWidth(): ReceiptPaperWidth {
  return readStored(RECEIPT_STORAGE_KEYS.width) === "58mm" ? "58mm" : "80mm";
}

export function setReceiptWidth(width: ReceiptPaperWidth): void {
  writeStored(RECEIPT_STORAGE_KEYS.width, width);
}

function isPaperWidth(value: unknown): value is ReceiptPaperWidth {
  return value === "58mm" || value === "80mm";
}

/**
 * The clinic's settings: the defaults overlaid with the cache; without a readable cache, the
 * defaults at the stored width. A cached paper width other than 58/80 mm reads as the stored width.
 */
export function getReceiptSettings(): ReceiptSettings {
  const cached = readStoredObject(RECEIPT_STORAGE_KEYS.clinic);
  const settings = overlay(DEFAULT_RECEIPT_SETTINGS, cached);
  if (!cached || !isPaperWidth(settings.paper_width)) settings.paper_width = getReceiptWidth();
  return settings;
}

/** Merges a (partial) record into the clinic's cached settings; the paper width is kept in its own key too. */
export function setReceiptSettingsCache(partial: Partial<ReceiptSettings>): void {
  const next = overlay(getReceiptSettings(), partial);
  if (!isPaperWidth(next.paper_width)) next.paper_width = getReceiptWidth();
  writeStored(RECEIPT_STORAGE_KEYS.clinic, JSON.stringify(next));
  setReceiptWidth(next.paper_width);
}

/** The pharmacy's settings: the clinic's overlaid with the pharmacy's stored record (unreadable JSON ignored). */
export function getPharmacyReceiptSettings(): ReceiptSettings {
  return overlay(getReceiptSettings(), readStoredObject(RECEIPT_STORAGE_KEYS.pharmacy));
}

/**
 * Stores the pharmacy's settings whole (the current ones overlaid with `partial`): from then on
 * changes of the clinic's settings no longer reach pharmacy receipts, until the record is cleared.
 */
export function setPharmacyReceiptSettings(partial: Partial<ReceiptSettings>): void {
  writeStored(RECEIPT_STORAGE_KEYS.pharmacy, JSON.stringify(overlay(getPharmacyReceiptSettings(), partial)));
}

/** Removes the pharmacy's own record: pharmacy receipts follow the clinic's settings again. */
export function clearPharmacyReceiptSettings(): void {
  removeStored(RECEIPT_STORAGE_KEYS.pharmacy);
}

export function hasPharmacyReceiptOverride(): boolean {
  const stored = readStored(RECEIPT_STORAGE_KEYS.pharmacy);
  return stored !== null && stored !== "";
}

/** The system printer chosen for silent desktop printing, or "" when none is. */
export function getDesktopPrinterName(): string {
  return readStored(RECEIPT_STORAGE_KEYS.desktopPrinter) ?? "";
}

/** Stores the desktop printer choice; an empty name clears it. */
export function setDesktopPrinterName(name: string): void {
  if (name === "") removeStored(RECEIPT_STORAGE_KEYS.desktopPrinter);
  else writeStored(RECEIPT_STORAGE_KEYS.desktopPrinter, name);
}
