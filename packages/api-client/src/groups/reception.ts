import type { HttpMethods } from "../client";

export interface CheckoutItem {
  service_id: string;
  quantity: number;
  /** The catalogue price as the desk shows it; the server refuses a price that has changed. */
  unit_price_uzs: number;
  discount_uzs: number;
}

export interface CheckoutPaymentLeg {
  method: string;
  amount_uzs: number;
}

/** An existing patient, or the fields of a new one the server registers. */
export type CheckoutPatient =
  | { id: string }
  | { first_name: string; last_name: string; phone?: string; dob?: string; gender?: "male" | "female" | "other" };

export interface CheckoutBody {
  patient: CheckoutPatient;
  doctor_id: string | null;
  items: CheckoutItem[];
  /** A payment method code, or "debt" when nothing is paid now. */
  payment_method: string;
  paid_amount_uzs: number;
  debt_uzs: number;
  /**
   * The split legs whenever the split editor is on, a leg of 0 included: each leg is booked under
   * its own method (legs of 0 book nothing), so a split whose only paid leg is Humo goes to Humo,
   * not to the method button.
   */
  payments?: CheckoutPaymentLeg[];
  notes?: string;
  /** Required (3–500 characters) when any line has a discount; discounts need `reception.discount`. */
  discount_reason?: string;
  add_to_queue: boolean;
  shift_id?: string | null;
  provider_reference?: string;
  existing_appointment_id?: string | null;
}

export interface CheckoutResult {
  patient_id: string;
  transaction_id: string;
  total_uzs: number;
  paid_uzs: number;
  debt_uzs: number;
  appointment_id: string | null;
  queue_id: string | null;
  queue_seq?: number | null;
  ticket_no: string | null;
  /** The ticket as boards and the kiosk show it ("N-001"). */
  ticket_code?: string | null;
  /** The clinic's sequential number of the sale's receipt; null without a sale. */
  receipt_no?: number | null;
  payment_method?: string | null;
  status?: string | null;
  shift_id: string | null;
  /** The lines' discounts together, the reason given and who gave it (null without a discount). */
  discount_uzs?: number;
  discount_reason?: string | null;
  discount_by_name?: string | null;
  doctor_name: string | null;
  doctor_specialty: string | null;
  cashier_name: string | null;
}

export interface OpenAppointment {
  id: string;
  doctor_id: string | null;
  doctor: { full_name: string } | null;
  service_name_snapshot: string | null;
  status: string;
  scheduled_at: string;
  checked_in_at: string | null;
}

/** A sale of today the patient still owes for (the queue's walk-in books its service as debt). */
export interface OpenDebtSale {
  transaction_id: string;
  created_at: string;
  total_uzs: number;
  debt_uzs: number;
  /** What of the sale's debt is still owed. */
  open_uzs: number;
  ticket_no: string | null;
  ticket_code: string | null;
  doctor_name: string | null;
  lines: { service_id: string | null; name: string; quantity: number; amount_uzs: number }[];
}

export interface OpenDebts {
  patient_id: string;
  /** The patient's whole debt, from the ledger. */
  debt_uzs: number;
  sales: OpenDebtSale[];
}

export interface DebtPaymentBody {
  patient_id: string;
  amount_uzs: number;
  payment_method: string;
  notes?: string;
}

export interface DebtPaymentResult {
  id: string;
  transaction_id: string;
  amount_uzs: number;
  /** What the patient owes after the payment. */
  debt_uzs: number;
  deposit_uzs: number;
}

export function createReceptionGroup(http: HttpMethods) {
  return {
    checkout: (body: CheckoutBody) => http.post<CheckoutResult>("/api/v1/reception/checkout", body),
    openAppointments: (patientId: string) =>
      http.get<OpenAppointment[]>(`/api/v1/reception/open-appointments?patient_id=${encodeURIComponent(patientId)}`),
    openDebts: (patientId: string) => http.get<OpenDebts>(`/api/v1/reception/open-debts?patient_id=${encodeURIComponent(patientId)}`),
    /** Takes a payment against the patient's debt (POST /cashier/debt-payment). */
    payDebt: (body: DebtPaymentBody) => http.post<DebtPaymentResult>("/api/v1/cashier/debt-payment", body),
  };
}

export type ReceptionGroup = ReturnType<typeof createReceptionGroup>;
