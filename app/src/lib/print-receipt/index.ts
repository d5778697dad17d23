/* eslint-disable @typescript-eslint/no-unused-vars -- placeholder bodies; removed when built */
// The receipt printing module's public face. The bodies here are placeholders until the module
// is built; the names and types are the ones pages import.
import type { ThermalContent } from "@tulpor/api-client";

export type ThermalReceiptContent = ThermalContent;
export type ReceiptPaperWidth = "58mm" | "80mm";
export type ReceiptFontFamily =
  | "mono_courier"
  | "mono_jetbrains"
  | "mono_roboto"
  | "mono_consolas"
  | "sans_inter"
  | "sans_arial"
  | "sans_helvetica"
  | "sans_verdana"
  | "sans_tahoma"
  | "serif_times"
  | "serif_georgia"
  | "serif_garamond";
export type ReceiptFontWeight = "light" | "normal" | "medium" | "bold";

export interface ReceiptSettings {
  paper_width: ReceiptPaperWidth;
  font_family: ReceiptFontFamily;
  font_size: number;
  font_weight: ReceiptFontWeight;
  font_style: "normal" | "italic";
  line_height: number;
  brand_name: string | null;
  slogan: string | null;
  qr_text: string | null;
  qr_enabled: boolean;
  qr_size_mm: number;
  show_transaction_id: boolean;
  show_doctor: boolean;
  show_doctor_specialty: boolean;
  show_cashier: boolean;
  footer_note: string | null;
}

/** What the server path is told it prints. */
export type PrintoutKind = "receipt" | "queue_ticket" | "other";

export interface PrintResult {
  method: "desktop" | "lan" | "browser";
  jobId?: string;
}

export interface ReceiptItemRow {
  name: string;
  qty: number;
  amount: number;
}

export interface PaymentReceiptArgs {
  clinicName: string;
  ticketNo?: string | null;
  date: string;
  patientName: string;
  items: ReceiptItemRow[];
  totalUzs: number;
  paidUzs: number;
  debtUzs: number;
  paymentMethod: string;
  transactionId?: string | null;
  doctorName?: string | null;
  doctorSpecialty?: string | null;
  cashierName?: string | null;
}

export interface QueueTicketArgs {
  clinicName: string;
  ticketNo: string;
  date: string;
  time: string;
  patientName: string;
  doctorName: string;
  doctorRole: string;
  serviceName?: string | null;
}

const notBuilt = (what: string) => new Error(`${what}: not built yet`);

export function printReceiptHybrid(
  _content: ThermalReceiptContent,
  _fallbackHtml: string,
  _kind: PrintoutKind = "receipt",
  _fallbackSettings?: Partial<ReceiptSettings>,
): Promise<PrintResult> {
  return Promise.reject(notBuilt("printReceiptHybrid"));
}

export function printReceipt(_html: string, _settings?: Partial<ReceiptSettings>): void {
  throw notBuilt("printReceipt");
}

export function printA4Document(_html: string, _title = "Chek"): void {
  throw notBuilt("printA4Document");
}

export function paymentReceiptHtml(_args: PaymentReceiptArgs): string {
  throw notBuilt("paymentReceiptHtml");
}

export function queueTicketHtml(_args: QueueTicketArgs): string {
  throw notBuilt("queueTicketHtml");
}

export function getReceiptSettings(): ReceiptSettings {
  throw notBuilt("getReceiptSettings");
}

export function setReceiptSettingsCache(_partial: Partial<ReceiptSettings>): void {
  throw notBuilt("setReceiptSettingsCache");
}
