import { z } from "zod";
import type { HttpMethods } from "../client";
import { checkedAnswer, uzs } from "../answer";
import { queryString } from "../query";
import type { CashRegister } from "./cashier";

/** The duty operator as a shift carries it. */
export interface ShiftOperatorRef {
  id: string;
  full_name: string;
  role: string;
}

/** The one open shift of the clinic. */
export interface ActiveShift {
  id: string;
  register?: CashRegister;
  opened_at: string;
  operator: ShiftOperatorRef | null;
  opening_cash_uzs?: number | null;
  /** Stated opening cash − the drawer's book balance at opening; null for shifts opened before it was kept. */
  opening_diff_uzs?: number | null;
}

export type ShiftStatus = "open" | "closed" | "reconciled";

export interface ShiftRecord {
  id: string;
  opened_at: string;
  closed_at: string | null;
  /** "open", "closed", "reconciled"; another code is shown as it is. */
  status: string;
  opening_cash_uzs: number | null;
  /** The drawer's book balance when the shift opened. */
  carried_cash_uzs?: number;
  /** opening_cash_uzs − carried_cash_uzs, booked at opening; null for shifts opened before it was kept. */
  opening_diff_uzs?: number | null;
  expected_cash_uzs: number | null;
  actual_cash_uzs: number | null;
  cash_diff_uzs: number | null;
  closing_notes: string | null;
  operator: ShiftOperatorRef | null;
}

export interface RecentClosedShift {
  id: string;
  operator_name: string | null;
  opened_at: string;
  closed_at: string;
  expected_cash_uzs: number | null;
  actual_cash_uzs: number | null;
  diff_uzs: number | null;
  opening_diff_uzs?: number | null;
}

/**
 * The expected cash of a shift and its parts:
 * opening_cash_uzs + cash_in_uzs − cash_out_uzs − encashed_uzs + adjustments_uzs = expected_cash_uzs
 * (for a shift with opening_diff_uzs null, opened under the former rule, carried_cash_uzs is added too).
 */
export interface ExpectedCash {
  shift_id: string;
  register?: CashRegister;
  opening_cash_uzs: number;
  carried_cash_uzs?: number;
  opening_diff_uzs?: number | null;
  cash_in_uzs: number;
  cash_out_uzs?: number;
  encashed_uzs?: number;
  adjustments_uzs?: number;
  card_in_uzs: number;
  electronic_in_uzs: number;
  expected_cash_uzs: number;
  opened_at: string;
  closed_at: string | null;
}

export interface OpenShiftBody {
  operator_id: string;
  pin: string;
  schedule_id?: string;
  opening_cash_uzs?: number;
  opened_via?: string;
  /** "reception" when absent; one open shift per register. */
  register?: CashRegister;
}

export interface CloseShiftBody {
  actual_cash_uzs: number;
  closing_notes?: string;
}

export interface ShiftPeriod {
  /** ISO moments. */
  from: string;
  to: string;
}

const nullableText = z.string().nullable();
const sourceSchema = z.enum(["cash_drawer", "safe"]);

/**
 * A shift's report (X while open, Z once closed), by accrual: net_profit = revenue − refunds −
 * expenses − commission_accrued; salaries and encashment are movements, not profit.
 */
export const shiftReportSchema = z.object({
  shift: z.looseObject({ id: z.string(), status: z.string() }),
  register: z.enum(["reception", "inpatient"]),
  operator_name: nullableText,
  opened_at: z.string(),
  closed_at: nullableText,
  transactions: z.array(
    z.object({
      id: z.string(),
      occurred_at: z.string(),
      patient_name: nullableText,
      service_name: nullableText,
      doctor_name: nullableText,
      cashier_name: nullableText,
      payment_method: nullableText,
      /** "payment", "refund", "deposit", "adjustment", "deposit_withdrawal", "encashment". */
      kind: z.string(),
      /** Signed: below 0 for money going out. */
      amount_uzs: uzs,
      is_void: z.boolean(),
      source: sourceSchema,
      is_encashment: z.boolean(),
      notes: nullableText,
    }),
  ),
  pharmacy_sales: z.array(
    z.object({ id: z.string(), occurred_at: z.string(), patient_name: nullableText, total_uzs: uzs, paid_uzs: uzs, is_void: z.boolean() }),
  ),
  expenses: z.array(
    z.object({
      id: z.string(),
      occurred_at: z.string(),
      source: sourceSchema,
      category: nullableText,
      description: nullableText,
      payment_method: z.string(),
      recorder_name: nullableText,
      amount_uzs: uzs,
    }),
  ),
  staff: z.array(z.object({ name: z.string(), role: z.string(), appointments: z.number().int(), queue: z.number().int() })),
  salary_payouts: z.array(z.object({ id: z.string(), doctor_name: nullableText, net_uzs: uzs, paid_at: z.string(), source: sourceSchema })),
  shift_commissions: z.array(z.object({ doctor_name: nullableText, amount_uzs: uzs })),
  totals: z.object({
    revenue: uzs,
    refunds: uzs,
    expenses: uzs,
    commission_accrued: uzs,
    net_profit: uzs,
    salaries: uzs,
    payouts_cash: uzs,
    payouts_safe: uzs,
    encashment: uzs,
    total_expense: uzs,
  }),
});
export type ShiftReport = z.infer<typeof shiftReportSchema>;

/** The day Z report over every shift of one calendar day (Asia/Tashkent). */
export const dayReportSchema = z.object({
  date: z.string(),
  /** The register reported, or "all" when none was asked for. */
  register: z.enum(["reception", "inpatient", "all"]),
  by_method: z.array(z.object({ method: z.string(), revenue_uzs: uzs, refund_uzs: uzs, net_uzs: uzs })),
  transfers_uzs: uzs,
  totals: z.object({
    revenue_uzs: uzs,
    refund_uzs: uzs,
    expenses_uzs: uzs,
    payroll_uzs: uzs,
    pharmacy_paid_uzs: uzs,
    net_uzs: uzs,
  }),
  cash: z.object({
    opening_uzs: uzs,
    expected_uzs: uzs,
    actual_uzs: uzs,
    difference_uzs: uzs,
    open_shifts_count: z.number().int(),
  }),
  shifts: z.array(
    z.object({
      id: z.string(),
      register: z.enum(["reception", "inpatient"]),
      operator_name: nullableText,
      opened_at: z.string(),
      closed_at: nullableText,
      opening_cash_uzs: uzs,
      expected_cash_uzs: uzs,
      actual_cash_uzs: uzs.nullable(),
      difference_uzs: uzs.nullable(),
      closing_notes: nullableText,
    }),
  ),
});
export type DayReport = z.infer<typeof dayReportSchema>;

export function createShiftsGroup(http: HttpMethods) {
  return {
    report: (shiftId: string) =>
      http.get(`/api/v1/shifts/${encodeURIComponent(shiftId)}/report`).then(checkedAnswer(shiftReportSchema, "shifts/:id/report")),
    /** `date` "YYYY-MM-DD" (today in Asia/Tashkent when absent); every register when none is given. */
    dayReport: (params: { date?: string; register?: CashRegister } = {}) =>
      http
        .get(`/api/v1/shifts/day-report${queryString({ date: params.date, register: params.register })}`)
        .then(checkedAnswer(dayReportSchema, "shifts/day-report")),
    active: (register?: CashRegister) =>
      http.get<ActiveShift | null>(`/api/v1/shifts/active${queryString({ register })}`),
    recentClosed: (limit = 5) => http.get<RecentClosedShift[]>(`/api/v1/shifts/recent-closed?limit=${limit}`),
    expectedCash: (shiftId: string) => http.get<ExpectedCash>(`/api/v1/shifts/${shiftId}/expected-cash`),
    /** Proves the PIN of the operator of the register's open shift ("reception" when absent). */
    verifyActivePin: (pin: string, register?: CashRegister) =>
      http.post<{ ok: boolean }>("/api/v1/shifts/active/verify-pin", register ? { pin, register } : { pin }),
    list: (period: ShiftPeriod) => http.get<ShiftRecord[]>(`/api/v1/shifts${queryString({ from: period.from, to: period.to })}`),
    open: (body: OpenShiftBody, register?: CashRegister) =>
      http.post<{ id: string }>("/api/v1/shifts/open", register ? { ...body, register } : body),
    close: (id: string, body: CloseShiftBody) => http.patch(`/api/v1/shifts/${id}/close`, body),
  };
}

export type ShiftsGroup = ReturnType<typeof createShiftsGroup>;
