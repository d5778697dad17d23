import { QRCodeSVG } from "qrcode.react";
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";

/** CSS pixels per millimetre at 96 dpi. */
const PX_PER_MM = 3.78;
const DEFAULT_QR_SIZE_MM = 25;

/** The QR code's printed size in CSS pixels. */
export function qrPixelSize(sizeMm: number | null | undefined): number {
  const mm = typeof sizeMm === "number" && Number.isFinite(sizeMm) && sizeMm > 0 ? sizeMm : DEFAULT_QR_SIZE_MM;
  return Math.round(mm * PX_PER_MM);
}

/**
 * The QR code of `text` as inline SVG markup, `pixels` wide and high. It is drawn here, in the
 * page: the text (often a link with the clinic's details) is never sent to an outside service,
 * and the printout needs no network.
 */
export function qrSvgMarkup(text: string, pixels: number): string {
  return renderToStaticMarkup(
    createElement(QRCodeSVG, { value: text, size: pixels, level: "M", className: "qr", title: "QR", marginSize: 0 }),
  );
}
