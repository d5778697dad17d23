import type { HttpMethods } from "../client";
import { queryString } from "../query";

/** The duty operator as a shift carries it. */
export interface ShiftOperatorRef {
  id: string;
  full_name: string;
  role: string;
}

/** The one open shift of the clinic. */
export interface ActiveShift {
  id: string;
  opened_at: string;
  operator: ShiftOperatorRef | null;
  opening_cash_uzs?: number | null;
}

export type ShiftStatus = "open" | "closed" | "reconciled";

export interface ShiftRecord {
  id: string;
  opened_at: string;
  closed_at: string | null;
  /** "open", "closed", "reconciled"; another code is shown as it is. */
  status: string;
  opening_cash_uzs: number | null;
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
}

export interface ExpectedCash {
  shift_id: string;
  opening_cash_uzs: number;
  cash_in_uzs: number;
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
    active: () => http.get<ActiveShift | null>("/api/v1/shifts/active"),
    recentClosed: (limit = 5) => http.get<RecentClosedShift[]>(`/api/v1/shifts/recent-closed?limit=${limit}`),
    expectedCash: (shiftId: string) => http.get<ExpectedCash>(`/api/v1/shifts/${shiftId}/expected-cash`),
    verifyActivePin: (pin: string) => http.post<{ ok: boolean }>("/api/v1/shifts/active/verify-pin", { pin }),
    list: (period: ShiftPeriod) => http.get<ShiftRecord[]>(`/api/v1/shifts${queryString({ from: period.from, to: period.to })}`),
    open: (body: OpenShiftBody) => http.post<{ id: string }>("/api/v1/shifts/open", body),
    close: (id: string, body: CloseShiftBody) => http.patch(`/api/v1/shifts/${id}/close`, body),
  };
}

export type ShiftsGroup = ReturnType<typeof createShiftsGroup>;
