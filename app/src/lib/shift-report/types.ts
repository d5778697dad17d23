/** One payment-like row of a shift as the printouts show it. */
export interface ShiftReportTransaction {
  occurred_at: string;
  patient_name: string | null;
  service_name: string | null;
  doctor_name: string | null;
  cashier_name: string | null;
  payment_method: string | null;
  amount_uzs: number;
  kind: string;
  is_void: boolean;
}

export interface ShiftReportExpense {
  category: string | null;
  description: string | null;
  recorder_name: string | null;
  amount_uzs: number;
}

export interface ShiftReportStaff {
  name: string;
  role: string;
  appointments: number;
  queue: number;
}

export interface ShiftReportPayout {
  doctor_name: string | null;
  net_uzs: number;
}

export interface ShiftReportTotals {
  revenue: number;
  total_expense: number;
  net_profit: number;
}

/** Cash breakdown of a shift: method code → money in, out and net. */
export type ShiftCashBreakdown = Record<string, { in: number; out: number; net: number }>;

/** Everything a shift report printout holds. */
export interface ShiftReportData {
  clinic_name: string;
  clinic_address: string | null;
  clinic_phone: string | null;
  operator_name: string | null;
  opened_at: string;
  closed_at: string | null;
  totals: ShiftReportTotals;
  cash_breakdown: ShiftCashBreakdown | null;
  /** Only the payments of the drawer: neither encashments nor safe movements. */
  transactions: ShiftReportTransaction[];
  expenses: ShiftReportExpense[];
  staff: ShiftReportStaff[];
  salary_payouts: ShiftReportPayout[];
}

export type ShiftReportFormat = "a4" | "80mm" | "58mm";
