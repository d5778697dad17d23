import type { ShiftCashBreakdown, ShiftReportData } from "../../lib/shift-report";

/** The parts of the server's shift report the dialog and the printouts use. */
export interface ShiftReportWire {
  operator_name: string | null;
  opened_at: string;
  closed_at: string | null;
  transactions: {
    id: string;
    occurred_at: string;
    patient_name: string | null;
    service_name: string | null;
    doctor_name: string | null;
    cashier_name: string | null;
    payment_method: string | null;
    kind: string;
    amount_uzs: number;
    is_void: boolean;
    source: string | null;
    is_encashment: boolean;
    notes: string | null;
  }[];
  pharmacy_sales: { id: string; occurred_at: string; patient_name: string | null; total_uzs: number; paid_uzs: number; is_void: boolean }[];
  expenses: {
    id: string;
    occurred_at: string;
    source: string | null;
    category: string | null;
    description: string | null;
    payment_method: string | null;
    recorder_name: string | null;
    amount_uzs: number;
  }[];
  staff: { name: string; role: string; appointments: number; queue: number }[];
  salary_payouts: { id: string; doctor_name: string | null; net_uzs: number; paid_at: string; source: string | null }[];
  shift_commissions: { doctor_name: string | null; amount_uzs: number }[];
  totals: {
    revenue: number;
    refunds: number;
    expenses: number;
    commission_accrued: number;
    net_profit: number;
    salaries: number;
    payouts_cash: number;
    payouts_safe: number;
    encashment: number;
    total_expense: number;
  };
}

export interface ClinicContact {
  name?: string | null;
  address?: string | null;
  phone?: string | null;
}

/** Payments of the drawer: neither encashments nor movements of the safe. */
export const isDrawerRow = (row: { is_encashment: boolean; source: string | null }) => !row.is_encashment && row.source !== "safe";

/** The printable report: the drawer's payments only, every expense and payout, the clinic's contact. */
export function printableShiftReport(report: ShiftReportWire, breakdown: ShiftCashBreakdown | null, clinic: ClinicContact | null): ShiftReportData {
  return {
    clinic_name: clinic?.name || "Klinika",
    clinic_address: clinic?.address ?? null,
    clinic_phone: clinic?.phone ?? null,
    operator_name: report.operator_name,
    opened_at: report.opened_at,
    closed_at: report.closed_at,
    totals: report.totals,
    cash_breakdown: breakdown,
    transactions: report.transactions.filter(isDrawerRow).map((row) => ({
      occurred_at: row.occurred_at,
      patient_name: row.patient_name,
      service_name: row.service_name,
      doctor_name: row.doctor_name,
      cashier_name: row.cashier_name,
      payment_method: row.payment_method,
      amount_uzs: row.kind === "refund" ? -Math.abs(row.amount_uzs) : row.amount_uzs,
      kind: row.kind,
      is_void: row.is_void,
    })),
    expenses: report.expenses.map((row) => ({
      category: row.category,
      description: row.description,
      recorder_name: row.recorder_name,
      amount_uzs: row.amount_uzs,
    })),
    staff: report.staff,
    salary_payouts: report.salary_payouts.map((row) => ({ doctor_name: row.doctor_name, net_uzs: row.net_uzs })),
  };
}
