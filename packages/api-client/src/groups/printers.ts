import type { HttpMethods } from "../client";
import { givenQuery } from "../query";

export type PrinterConnection = "lan" | "usb" | "bluetooth";
export type PrinterPurpose = "receipt" | "queue" | "report" | "label";
export type PrinterEncoding = "CP1251" | "UTF-8" | "CP866";
export type PrintKind = "queue_ticket" | "receipt" | "lab_summary" | "rx_summary" | "other";

export interface ThermalPrinter {
  id: string;
  name: string;
  connection_type: PrinterConnection;
  ip_address: string | null;
  port: number;
  usb_vendor_id: string | null;
  usb_product_id: string | null;
  bt_mac: string | null;
  bt_name: string | null;
  paper_width_mm: 58 | 80;
  is_default: boolean;
  is_active: boolean;
  location: string | null;
  has_cutter: boolean;
  has_cash_drawer: boolean;
  purpose: PrinterPurpose;
  preset_key: string | null;
  encoding: PrinterEncoding;
}

export type PrinterBody = Partial<Omit<ThermalPrinter, "id" | "is_active">> & { is_active?: boolean };

/** One line of a printout. */
export interface ThermalLine {
  text: string;
  align?: "left" | "center" | "right";
  bold?: boolean;
  double?: boolean;
}

/** The printout document both the desktop program and the server print. */
export interface ThermalContent {
  header?: string;
  subheader?: string;
  title?: string;
  lines?: ThermalLine[];
  items?: { name: string; qty: number; amount: number }[];
  total_uzs?: number;
  paid_uzs?: number;
  debt_uzs?: number;
  footer?: string;
  cut?: boolean;
  /** Carried along; no printing path prints it. */
  qr?: string;
}

export interface PrintBody {
  printer_id?: string;
  kind: PrintKind;
  reference_id?: string;
  content: ThermalContent;
}

export interface PrintAnswer {
  ok: boolean;
  job_id: string;
  status: string;
}

export function createPrintersGroup(http: HttpMethods) {
  const path = (id: string) => `/api/v1/thermal-printers/${encodeURIComponent(id)}`;
  return {
    list: () => http.get<ThermalPrinter[]>("/api/v1/thermal-printers"),
    defaultByPurpose: (purpose: PrinterPurpose = "receipt") =>
      http.get<ThermalPrinter | null>(`/api/v1/thermal-printers/default${givenQuery({ purpose })}`),
    create: (body: PrinterBody) => http.post<{ id: string }>("/api/v1/thermal-printers", body),
    update: (id: string, body: PrinterBody) => http.patch(path(id), body),
    remove: (id: string) => http.patch<{ ok: boolean }>(`${path(id)}/delete`, {}),
    print: (body: PrintBody) => http.post<PrintAnswer>("/api/v1/thermal-printers/print", body),
    /** Replaces the clinic's receipt appearance (the whole record); answers the stored one. */
    saveReceiptSettings: <T extends object>(settings: T) =>
      http.patch<{ receipt_settings: T }>("/api/v1/auth/clinic/receipt-settings", settings),
  };
}

export type PrintersGroup = ReturnType<typeof createPrintersGroup>;
