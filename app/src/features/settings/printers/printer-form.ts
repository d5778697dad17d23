import type { PrinterBody, PrinterConnection, PrinterEncoding, PrinterPurpose, ThermalPrinter } from "@tulpor/api-client";
import type { PrinterPreset } from "./printer-presets";

/** The printer form as typed: texts as entered, numbers still text where the user types them. */
export interface PrinterForm {
  name: string;
  connection_type: PrinterConnection;
  ip_address: string;
  port: string;
  usb_vendor_id: string;
  usb_product_id: string;
  bt_mac: string;
  paper_width_mm: 58 | 80;
  is_default: boolean;
  location: string;
  has_cutter: boolean;
  has_cash_drawer: boolean;
  purpose: PrinterPurpose;
  preset_key: string;
  encoding: PrinterEncoding;
}

export const DEFAULT_PORT = 9100;

/** A new printer: LAN, port 9100, 80 mm, receipt, CP1251, not default, no cutter, no drawer. */
export function newPrinterForm(): PrinterForm {
  return {
    name: "",
    connection_type: "lan",
    ip_address: "",
    port: String(DEFAULT_PORT),
    usb_vendor_id: "",
    usb_product_id: "",
    bt_mac: "",
    paper_width_mm: 80,
    is_default: false,
    location: "",
    has_cutter: false,
    has_cash_drawer: false,
    purpose: "receipt",
    preset_key: "",
    encoding: "CP1251",
  };
}

export function formOfPrinter(p: ThermalPrinter): PrinterForm {
  return {
    name: p.name,
    connection_type: p.connection_type,
    ip_address: p.ip_address ?? "",
    port: String(p.port),
    usb_vendor_id: p.usb_vendor_id ?? "",
    usb_product_id: p.usb_product_id ?? "",
    bt_mac: p.bt_mac ?? "",
    paper_width_mm: p.paper_width_mm,
    is_default: p.is_default,
    location: p.location ?? "",
    has_cutter: p.has_cutter,
    has_cash_drawer: p.has_cash_drawer,
    purpose: p.purpose,
    preset_key: p.preset_key ?? "",
    encoding: p.encoding,
  };
}

/**
 * Fills the form from a preset: the name only while it is empty; width, cutter, encoding and
 * connection always; the USB ids when the preset has them. Addresses are never filled.
 */
export function applyPreset(form: PrinterForm, preset: PrinterPreset): PrinterForm {
  return {
    ...form,
    preset_key: preset.key,
    name: form.name.trim() === "" ? `${preset.brand} ${preset.model}` : form.name,
    paper_width_mm: preset.paper_width_mm,
    has_cutter: preset.has_cutter,
    encoding: preset.encoding,
    connection_type: preset.recommended_connection,
    ...(preset.usb_vendor_id ? { usb_vendor_id: preset.usb_vendor_id } : {}),
    ...(preset.usb_product_id ? { usb_product_id: preset.usb_product_id } : {}),
  };
}

/** Saving needs a name and, for a network printer, its address. */
export function canSavePrinter(form: PrinterForm): boolean {
  if (form.name.trim() === "") return false;
  return form.connection_type !== "lan" || form.ip_address.trim() !== "";
}

/**
 * The request body: the address only for LAN, the USB ids only for USB (empty ones left out), the
 * MAC only for Bluetooth; the port as a number (9100 when unreadable); empty location and preset
 * left out.
 */
export function printerBody(form: PrinterForm): PrinterBody {
  const port = Number.parseInt(form.port, 10);
  const body: PrinterBody = {
    name: form.name.trim(),
    connection_type: form.connection_type,
    port: Number.isFinite(port) ? port : DEFAULT_PORT,
    paper_width_mm: form.paper_width_mm,
    is_default: form.is_default,
    has_cutter: form.has_cutter,
    has_cash_drawer: form.has_cash_drawer,
    purpose: form.purpose,
    encoding: form.encoding,
  };
  const text = (value: string) => value.trim();
  if (form.connection_type === "lan") body.ip_address = text(form.ip_address);
  if (form.connection_type === "usb") {
    if (text(form.usb_vendor_id)) body.usb_vendor_id = text(form.usb_vendor_id);
    if (text(form.usb_product_id)) body.usb_product_id = text(form.usb_product_id);
  }
  if (form.connection_type === "bluetooth" && text(form.bt_mac)) body.bt_mac = text(form.bt_mac);
  if (text(form.location)) body.location = text(form.location);
  if (form.preset_key) body.preset_key = form.preset_key;
  return body;
}

/** The row's detail line: "LAN · 192.168.1.5:9100 · 80mm · Qabulxona". */
export function printerSummary(p: ThermalPrinter): string {
  const parts = [p.connection_type.toUpperCase()];
  if (p.ip_address) parts.push(`${p.ip_address}:${p.port}`);
  parts.push(`${p.paper_width_mm}mm`);
  if (p.location) parts.push(p.location);
  return parts.join(" · ");
}
