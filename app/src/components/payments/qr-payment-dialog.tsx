/* eslint-disable @typescript-eslint/no-unused-vars -- placeholder bodies; removed when built */
// Placeholder until the QR payment dialog is built; the props are the ones the desk passes.
import type { QrProvider } from "@tulpor/api-client";

export interface QrPaymentDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  provider: QrProvider;
  amountUzs: number;
  patientId: string | null;
  shiftId: string | null;
  /** Called once with the invoice id when the invoice is paid. */
  onPaid: (invoiceId: string) => void;
}

export function QrPaymentDialog(_props: QrPaymentDialogProps) {
  return null;
}
