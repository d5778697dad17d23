import type { ThermalContent } from "@tulpor/api-client";

/** The printout document of the silent paths (desktop host and network printer). */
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

/** Receipt appearance: the clinic's copy (cached from the server) and the pharmacy's own. */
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
  /** The method code; the printout shows its Uzbek name. */
  paymentMethod: string;
  /** The paid part by method when it was split; each leg prints with its method's name. */
  payments?: ReceiptPaymentRow[];
  /** The clinic's short receipt number. */
  receiptNo?: string | null;
  transactionId?: string | null;
  doctorName?: string | null;
  doctorSpecialty?: string | null;
  cashierName?: string | null;
}

export interface ReceiptPaymentRow {
  method: string;
  amount: number;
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

export interface TransactionA4Item {
  name: string;
  qty: number;
  unitPrice: number;
  discount: number;
  amount: number;
}

export interface TransactionReceiptA4Args {
  clinicName: string;
  date: string;
  patientName: string;
  patientPhone?: string | null;
  doctorName?: string | null;
  cashierName?: string | null;
  paymentMethod?: string | null;
  transactionId: string;
  items: TransactionA4Item[];
  totalUzs: number;
  paidUzs: number;
  debtUzs: number;
}

export interface InpatientDischargeReceiptArgs {
  clinicName: string;
  date: string;
  patientName: string;
  roomLabel?: string | null;
  doctorName?: string | null;
  days: number;
  /** Daily rates: accepted for the callers' convenience, not printed. */
  dailyRoomUzs?: number;
  dailyMealUzs?: number;
  dailyAttendantUzs?: number;
  totalRoomUzs?: number;
  totalMealUzs?: number;
  totalAttendantUzs?: number;
  attendantName?: string | null;
  totalDailyUzs: number;
  totalServicesUzs: number;
  totalDepositedUzs: number;
  balanceUzs: number;
}
