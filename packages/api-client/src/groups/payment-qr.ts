import type { HttpMethods } from "../client";

export type QrProvider = "click" | "payme";
export type QrFlow = "merchant_qr" | "customer_scan";
export type QrStatus = "pending" | "succeeded" | "failed" | "canceled" | "expired";

export interface CreateQrInvoiceBody {
  provider: QrProvider;
  amount_uzs: number;
  flow: QrFlow;
  patient_id?: string | null;
  shift_id?: string | null;
  transaction_id?: string | null;
  idempotency_key?: string | null;
  expires_in_sec?: number | null;
}

export interface QrInvoice {
  id: string;
  provider: QrProvider;
  flow: QrFlow;
  status: QrStatus;
  qr_payload: string | null;
  deep_link: string | null;
  amount_uzs: number;
  expires_at: string | null;
  /** A test payment of the server's sandbox provider: no money moves. */
  sandbox?: boolean;
}

export interface QrInvoiceStatus {
  status: QrStatus;
  paid_at: string | null;
  qr_payload?: string | null;
}

export function createPaymentQrGroup(http: HttpMethods) {
  const path = (id: string) => `/api/v1/payment-qr/${encodeURIComponent(id)}`;
  return {
    create: (body: CreateQrInvoiceBody) => http.post<QrInvoice>("/api/v1/payment-qr", body),
    status: (id: string) => http.get<QrInvoiceStatus>(`${path(id)}/status`),
    verifyPass: (id: string, customerToken: string) =>
      http.post<{ status: QrStatus; paid_at: string | null }>(`${path(id)}/verify-pass`, {
        customer_token: customerToken,
      }),
    cancel: (id: string) => http.post(`${path(id)}/cancel`),
  };
}

export type PaymentQrGroup = ReturnType<typeof createPaymentQrGroup>;
