import { BUILD_SETTINGS } from "../build-settings";

/** CSS pixels per millimetre at 96 dpi. */
const PX_PER_MM = 3.78;
const DEFAULT_QR_SIZE_MM = 25;

/** The QR code's printed size in CSS pixels. */
export function qrPixelSize(sizeMm: number | null | undefined): number {
  const mm = typeof sizeMm === "number" && Number.isFinite(sizeMm) && sizeMm > 0 ? sizeMm : DEFAULT_QR_SIZE_MM;
  return Math.round(mm * PX_PER_MM);
}

/**
 * The address of a QR image of `text` from the QR image service (a build setting), fetched at
 * twice the printed size so it stays sharp on the printer.
 */
export function qrImageUrl(text: string, pixels: number, serviceUrl: string = BUILD_SETTINGS.qrImageUrl): string {
  const size = `${pixels * 2}x${pixels * 2}`;
  return `${serviceUrl}/v1/create-qr-code/?size=${size}&data=${encodeURIComponent(text)}`;
}
