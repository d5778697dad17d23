import type { HttpMethods } from "../client";
import { queryString } from "../query";

/** The two cash registers of a clinic. */
export type CashRegister = "reception" | "inpatient";

export interface CashierKpis {
  today: number;
  yesterday: number;
  today_total: number;
  yesterday_total: number;
  month_revenue: number;
  month_expenses: number;
  month_payroll: number;
  month_commission_accrued: number;
  month_pharmacy_profit: number;
  month_profit: number;
  by_payment_method_today: Record<string, number>;
  by_payment_method_today_total: Record<string, number>;
  open_shifts: number;
  pharmacy_debt: number;
  inpatient_debt: number;
}

export interface CashOnHand {
  cash_on_hand_uzs: number;
  cash_in_uzs: number;
  encashed_to_safe_uzs: number;
  cash_out_uzs: number;
  adjustments_uzs: number;
}

export interface SafeBalance {
  encashed_total_uzs: number;
  manual_deposited_uzs: number;
  total_in_uzs: number;
  withdrawn_from_safe_uzs: number;
  safe_balance_uzs: number;
}

export type LedgerDirection = "in" | "out";

/** Cash taken at the desk and not yet moved to the safe. */
export interface DrawerEntry {
  id: string;
  ref_type: string;
  direction: LedgerDirection;
  amount_uzs: number;
  reason: string | null;
  created_at: string;
  author: string | null;
  /** Drawer entries: the posting's kind, shift and payment method. */
  kind?: string;
  shift_id?: string | null;
  method?: string | null;
}

export interface SafeEntry extends DrawerEntry {
  ref_id: string;
  editable?: boolean;
}

export interface SafeDepositBody {
  amount_uzs: number;
  reason: string;
  register?: CashRegister;
}

export interface SafeDepositResult {
  id: string;
  amount_uzs: number;
  reason: string;
  created_at: string;
}

export interface SafeDepositPatch {
  amount_uzs?: number;
  reason?: string;
}

export type EncashDestination = "Bank" | "Seyf" | "Inkassator" | "Boshqa";

export interface EncashBody {
  amount_uzs: number;
  destination: EncashDestination;
  notes?: string;
  register?: CashRegister;
}

export interface EncashResult {
  ok: boolean;
  transaction_id: string;
  amount_uzs: number;
  destination: string;
}

/** The drawer, safe and encashment operations of the cashier group, with the figures they show. */
export function createCashierGroup(http: HttpMethods) {
  return {
    kpis: (register?: CashRegister) => http.get<CashierKpis>(`/api/v1/cashier/kpis${queryString({ register })}`),
    cashOnHand: (register?: CashRegister) =>
      http.get<CashOnHand>(`/api/v1/cashier/cash-on-hand${queryString({ register })}`),
    safeBalance: (register?: CashRegister) =>
      http.get<SafeBalance>(`/api/v1/cashier/safe-balance${queryString({ register })}`),
    cashOnHandEntries: (register?: CashRegister) =>
      http.get<DrawerEntry[]>(`/api/v1/cashier/cash-on-hand-entries${queryString({ register })}`),
    safeEntries: (limit = 200, register?: CashRegister) =>
      http.get<SafeEntry[]>(`/api/v1/cashier/safe-entries${queryString({ limit, register })}`),
    addSafeDeposit: (body: SafeDepositBody) => http.post<SafeDepositResult>("/api/v1/cashier/safe-deposit", body),
    updateSafeDeposit: (id: string, body: SafeDepositPatch) =>
      http.patch<{ ok: boolean }>(`/api/v1/cashier/safe-deposit/${id}`, body),
    deleteSafeDeposit: (id: string) => http.delete<{ ok: boolean }>(`/api/v1/cashier/safe-deposit/${id}`),
    encash: (body: EncashBody) => http.post<EncashResult>("/api/v1/cashier/encash", body),
  };
}

export type CashierGroup = ReturnType<typeof createCashierGroup>;
