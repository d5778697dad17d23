import { z } from "zod";
import type { HttpMethods } from "../client";
import { checkedAnswer, uzs } from "../answer";
import { queryString } from "../query";

/** The two cash registers of a clinic. */
export type CashRegister = "reception" | "inpatient";
const registerSchema = z.enum(["reception", "inpatient"]);

/** Where money paid out comes from: the day's takings in the drawer, or the register's safe. */
export type CashierSource = "cash_drawer" | "safe";
const sourceSchema = z.enum(["cash_drawer", "safe"]);

/** Methods a refund, deposit payout or debt payment may name. */
export type CashierPaymentMethod = "cash" | "card" | "transfer" | "click" | "payme" | "humo" | "uzcard" | "uzum" | "kaspi";

const methodTotals = z.record(z.string(), uzs);

export const cashierKpisSchema = z.object({
  register: registerSchema.optional(),
  /** The clinic's calendar day (Asia/Tashkent) the figures are of. */
  date: z.string().optional(),
  today: uzs,
  yesterday: uzs,
  today_total: uzs,
  yesterday_total: uzs,
  month_revenue: uzs,
  month_refunds: uzs.optional(),
  month_expenses: uzs,
  month_payroll: uzs,
  month_commission_accrued: uzs,
  month_pharmacy_profit: uzs,
  month_profit: uzs,
  by_payment_method_today: methodTotals,
  by_payment_method_today_total: methodTotals,
  open_shifts: uzs,
  pharmacy_debt: uzs,
  inpatient_debt: uzs,
});
export type CashierKpis = z.infer<typeof cashierKpisSchema>;

export const cashOnHandSchema = z.object({
  register: registerSchema.optional(),
  cash_on_hand_uzs: uzs,
  cash_in_uzs: uzs,
  encashed_to_safe_uzs: uzs,
  cash_out_uzs: uzs,
  adjustments_uzs: uzs,
});
export type CashOnHand = z.infer<typeof cashOnHandSchema>;

export const safeBalanceSchema = z.object({
  register: registerSchema.optional(),
  encashed_total_uzs: uzs,
  manual_deposited_uzs: uzs,
  total_in_uzs: uzs,
  withdrawn_from_safe_uzs: uzs,
  safe_balance_uzs: uzs,
});
export type SafeBalance = z.infer<typeof safeBalanceSchema>;

/** One row of the cash-flow table; method "__transfer__" is cash moved from the drawer to the safe. */
export const cashFlowRowSchema = z.object({ method: z.string(), in_uzs: uzs, out_uzs: uzs, net_uzs: uzs });
export type CashFlowRow = z.infer<typeof cashFlowRowSchema>;

/** The cash breakdown of a shift: payment method code → money in, out and net (same rule as the cash flow). */
export const shiftBreakdownSchema = z.record(z.string(), z.object({ in: uzs, out: uzs, net: uzs }));
export type ShiftBreakdown = z.infer<typeof shiftBreakdownSchema>;

export const cashierTransactionSchema = z.object({
  /** The reception transaction's id for a checkout, else the ledger posting's id. */
  id: z.string(),
  created_at: z.string(),
  register: registerSchema,
  shift_id: z.string().nullable(),
  /** Signed: below 0 for money going out (refund, deposit payout, minus correction). */
  amount_uzs: uzs,
  /** "payment", "refund", "deposit", "adjustment", "deposit_withdrawal". */
  kind: z.string(),
  /** A method code, "mixed" for a split, "debt" when nothing was paid. */
  payment_method: z.string().nullable(),
  notes: z.string().nullable(),
  is_void: z.boolean(),
  ticket_no: z.string().nullable(),
  paid_amount_uzs: uzs,
  debt_uzs: uzs,
  source: sourceSchema.nullable(),
  patient: z.object({ id: z.string(), full_name: z.string(), phone: z.string().nullable() }).nullable(),
  items: z.array(z.object({ service_name_snapshot: z.string(), quantity: z.number().int(), final_amount_uzs: uzs })),
});
export type CashierTransaction = z.infer<typeof cashierTransactionSchema>;

export interface CashierTransactionFilter {
  /** ISO moments; the server's default is today in the clinic's zone. */
  from?: string;
  to?: string;
  /** A method code; "card" also finds the card networks (humo, uzcard). */
  method?: string;
  kind?: string;
  include_void?: boolean;
  /** Exact amount in so'm (sign ignored). */
  amount?: number;
  /** Patient name, phone, or the beginning of the id. */
  search?: string;
  /** 200 by default, at most 1000. */
  limit?: number;
  register?: CashRegister;
}

export const expenseSchema = z.object({
  id: z.string(),
  amount_uzs: uzs,
  description: z.string().nullable(),
  /** The clinic's calendar day ("YYYY-MM-DD"). */
  expense_date: z.string(),
  payment_method: z.string(),
  source: sourceSchema,
  register: registerSchema,
  shift_id: z.string().nullable(),
  created_at: z.string(),
  recorder_name: z.string().nullable(),
  category: z
    .object({
      id: z.string(),
      name_i18n: z.record(z.string(), z.string()),
      color: z.string().nullable(),
      icon: z.string().nullable(),
    })
    .nullable(),
});
export type Expense = z.infer<typeof expenseSchema>;

export interface ExpenseFilter {
  /** Calendar days "YYYY-MM-DD" of the clinic (Asia/Tashkent), both included. */
  from?: string;
  to?: string;
  category?: string;
  register?: CashRegister;
}

export interface CreateExpenseBody {
  amount_uzs: number;
  category_id?: string;
  description?: string;
  supplier_id?: string;
  /** "cash" by default. */
  payment_method?: string;
  /** "YYYY-MM-DD"; today by default. */
  expense_date?: string;
  receipt_url?: string;
  /** "cash_drawer" by default. */
  source?: CashierSource;
  register?: CashRegister;
}

export const expenseCreatedSchema = z.object({ id: z.string(), transaction_id: z.string(), amount_uzs: uzs });
export type ExpenseCreated = z.infer<typeof expenseCreatedSchema>;

export interface RefundBody {
  patient_id: string;
  amount_uzs: number;
  payment_method: CashierPaymentMethod;
  reason: string;
  refund_of_transaction_id?: string;
  source?: CashierSource;
  register?: CashRegister;
}
export const refundResultSchema = z.object({ id: z.string(), transaction_id: z.string(), amount_uzs: uzs });
export type RefundResult = z.infer<typeof refundResultSchema>;

export interface DepositWithdrawBody {
  patient_id: string;
  amount_uzs: number;
  payment_method: CashierPaymentMethod;
  reason?: string;
  source?: CashierSource;
  register?: CashRegister;
}
export const depositWithdrawResultSchema = z.object({ id: z.string(), transaction_id: z.string(), new_balance_uzs: uzs });
export type DepositWithdrawResult = z.infer<typeof depositWithdrawResultSchema>;

export interface CashierDebtPaymentBody {
  patient_id: string;
  amount_uzs: number;
  payment_method: CashierPaymentMethod;
  notes?: string;
  register?: CashRegister;
}
export const debtPaymentResultSchema = z.object({
  id: z.string(),
  transaction_id: z.string(),
  amount_uzs: uzs,
  /** The patient's debt and deposit after the payment (the excess went to the deposit). */
  debt_uzs: uzs,
  deposit_uzs: uzs,
});
export type CashierDebtPaymentResult = z.infer<typeof debtPaymentResultSchema>;

export type AdjustmentType = "cash_correction" | "patient_balance_correction";
export interface AdjustmentBody {
  type: AdjustmentType;
  /** Signed; below 0 takes money out. */
  amount_uzs: number;
  payment_method: string;
  /** At least 10 characters. */
  reason: string;
  /** Required for "patient_balance_correction". */
  patient_id?: string;
  register?: CashRegister;
}
export const adjustmentResultSchema = z.object({ ok: z.boolean(), transaction_id: z.string(), amount_uzs: uzs, type: z.string() });
export type AdjustmentResult = z.infer<typeof adjustmentResultSchema>;

export const debtorSchema = z.object({
  id: z.string(),
  full_name: z.string(),
  phone: z.string().nullable().optional(),
  dob: z.string().nullable().optional(),
  debt_uzs: uzs,
});
export type Debtor = z.infer<typeof debtorSchema>;

export const topDebtorSchema = z.object({
  patient_id: z.string(),
  full_name: z.string(),
  phone: z.string().nullable().optional(),
  debt_uzs: uzs,
});
export type TopDebtor = z.infer<typeof topDebtorSchema>;

export const patientBalanceSchema = z.object({
  patient_id: z.string(),
  /** deposit_uzs − debt_uzs: 0 or below means an empty deposit or a debt. */
  balance_uzs: uzs,
  deposit_uzs: uzs,
  debt_uzs: uzs,
});
export type PatientBalance = z.infer<typeof patientBalanceSchema>;

export const transactionDetailSchema = z.object({
  id: z.string(),
  kind: z.string(),
  register: registerSchema,
  occurred_at: z.string(),
  patient_id: z.string().nullable(),
  patient_name: z.string().nullable(),
  patient_phone: z.string().nullable(),
  doctor_id: z.string().nullable(),
  doctor_name: z.string().nullable(),
  cashier_name: z.string().nullable(),
  payment_method: z.string().nullable(),
  notes: z.string().nullable(),
  is_void: z.boolean(),
  void_reason: z.string().nullable(),
  ticket_no: z.string().nullable(),
  items: z.array(
    z.object({
      service_id: z.string().nullable(),
      name: z.string(),
      quantity: z.number().int(),
      unit_price_uzs: uzs,
      discount_uzs: uzs,
      final_amount_uzs: uzs,
    }),
  ),
  /** Split legs of the paid part (one leg for a single method). */
  payments: z.array(z.object({ method: z.string(), amount_uzs: uzs })),
  total_uzs: uzs,
  paid_uzs: uzs,
  debt_uzs: uzs,
  status: z.enum(["paid", "partial", "debt"]),
});
export type TransactionDetail = z.infer<typeof transactionDetailSchema>;

export const voidResultSchema = z.object({ ok: z.boolean(), transaction_id: z.string(), voided_amount_uzs: uzs });
export type VoidResult = z.infer<typeof voidResultSchema>;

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

const ok = z.object({ ok: z.boolean() });

/** The cashier group: figures, lists and money operations of the cash desk. Answers are checked. */
export function createCashierGroup(http: HttpMethods) {
  const get = <S extends z.ZodType>(path: string, schema: S) => http.get(path).then(checkedAnswer(schema, path));
  const post = <S extends z.ZodType>(path: string, body: unknown, schema: S) =>
    http.post(path, body).then(checkedAnswer(schema, path));
  return {
    kpis: (register?: CashRegister) => get(`/api/v1/cashier/kpis${queryString({ register })}`, cashierKpisSchema),
    cashOnHand: (register?: CashRegister) => get(`/api/v1/cashier/cash-on-hand${queryString({ register })}`, cashOnHandSchema),
    safeBalance: (register?: CashRegister) => get(`/api/v1/cashier/safe-balance${queryString({ register })}`, safeBalanceSchema),
    /** Money in and out by method over [from, to) (ISO moments). */
    cashFlow: (period: { from: string; to: string }, register?: CashRegister) =>
      get(`/api/v1/cashier/cash-flow${queryString({ from: period.from, to: period.to, register })}`, z.array(cashFlowRowSchema)),
    transactions: (filter: CashierTransactionFilter = {}) =>
      get(
        `/api/v1/cashier/transactions${queryString({
          from: filter.from,
          to: filter.to,
          method: filter.method,
          kind: filter.kind,
          include_void: filter.include_void === undefined ? undefined : String(filter.include_void),
          amount: filter.amount,
          search: filter.search,
          limit: filter.limit,
          register: filter.register,
        })}`,
        z.array(cashierTransactionSchema),
      ),
    expenses: (filter: ExpenseFilter = {}) =>
      get(
        `/api/v1/cashier/expenses${queryString({ from: filter.from, to: filter.to, category: filter.category, register: filter.register })}`,
        z.array(expenseSchema),
      ),
    createExpense: (body: CreateExpenseBody) => post("/api/v1/cashier/expenses", body, expenseCreatedSchema),
    /** The expense stays stored (and its reversal booked) but leaves the lists and the figures. */
    voidExpense: (id: string) =>
      http.patch(`/api/v1/cashier/expenses/${encodeURIComponent(id)}/void`, {}).then(checkedAnswer(ok, "expenses/void")),
    /** Needs a PIN pass (shifts.verifyActivePin) of the register's open shift just before. */
    refund: (body: RefundBody) => post("/api/v1/cashier/refund", body, refundResultSchema),
    /** Needs a PIN pass (shifts.verifyActivePin) of the register's open shift just before. */
    depositWithdraw: (body: DepositWithdrawBody) => post("/api/v1/cashier/deposit-withdraw", body, depositWithdrawResultSchema),
    debtPayment: (body: CashierDebtPaymentBody) => post("/api/v1/cashier/debt-payment", body, debtPaymentResultSchema),
    /** A correction taking money out of the drawer or a deposit needs a PIN pass just before. */
    adjustment: (body: AdjustmentBody) => post("/api/v1/cashier/adjustment", body, adjustmentResultSchema),
    debtors: (limit?: number) => get(`/api/v1/cashier/debtors${queryString({ limit })}`, z.array(debtorSchema)),
    topDebtors: (limit = 5) => get(`/api/v1/cashier/top-debtors${queryString({ limit })}`, z.array(topDebtorSchema)),
    patientBalance: (patientId: string) =>
      get(`/api/v1/cashier/patients/${encodeURIComponent(patientId)}/balance`, patientBalanceSchema),
    shiftBreakdown: (shiftId: string) =>
      get(`/api/v1/cashier/shifts/${encodeURIComponent(shiftId)}/breakdown`, shiftBreakdownSchema),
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

/**
 * The cash desk's calls of the `transactions` namespace (a transaction's detail and its
 * cancellation); the journal's edit and delete calls join them in the same namespace.
 */
export function createCashierTransactionCalls(http: HttpMethods) {
  return {
    get: (id: string) =>
      http
        .get(`/api/v1/transactions/${encodeURIComponent(id)}`)
        .then(checkedAnswer(transactionDetailSchema, "transactions/:id")),
    /**
     * Cancels a payment: books the exact reversal (the debt comes back, the money goes out of the
     * open shift's drawer or provider). Needs a PIN pass of the register's open shift just before.
     */
    void: (id: string, reason: string) =>
      http
        .patch(`/api/v1/transactions/${encodeURIComponent(id)}/void`, { reason })
        .then(checkedAnswer(voidResultSchema, "transactions/:id/void")),
  };
}
