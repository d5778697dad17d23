import type { HttpMethods } from "../client";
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

export function createShiftsGroup(http: HttpMethods) {
  return {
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
