import { Button, Dialog } from "@tulpor/ui-web";
import { Printer } from "lucide-react";
import { useTranslation } from "react-i18next";
import { currency } from "./money-text";
import type { ReceiptData } from "./receipt";

export interface ReceiptDialogProps {
  receipt: ReceiptData | null;
  printing: boolean;
  onPrint: () => void;
  /** "Yangi qabul" and any other closing: the desk resets the form. */
  onDone: () => void;
}

/** "Chek tayyor": the patient, the sums and the ticket number, with printing. */
export function ReceiptDialog({ receipt, printing, onPrint, onDone }: ReceiptDialogProps) {
  const { t } = useTranslation();
  return (
    <Dialog
      open={receipt !== null}
      onOpenChange={(open) => {
        if (!open) onDone();
      }}
      title={t("reception.desk.receiptTitle", "Chek tayyor")}
      description={t("reception.desk.receiptText", "Bemorga chek berish va navbat raqamini ko‘rsating.")}
      footer={
        <>
          <Button variant="outline" disabled={printing} onClick={onPrint}>
            <Printer className="h-4 w-4" aria-hidden />
            {t("reception.desk.print", "Chop etish")}
          </Button>
          <Button onClick={onDone}>{t("reception.desk.nextVisit", "Yangi qabul")}</Button>
        </>
      }
    >
      {receipt && (
        <div className="flex flex-col gap-3" data-testid="receipt">
          <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
            <dt className="text-muted-foreground">{t("reception.desk.receiptPatient", "Bemor")}</dt>
            <dd className="text-right font-medium">{receipt.patientName || "—"}</dd>
            <dt className="text-muted-foreground">{t("reception.desk.total", "Jami")}</dt>
            <dd className="text-right font-medium">{currency(receipt.totalUzs)}</dd>
            {receipt.debtUzs > 0 && (
              <>
                <dt className="text-muted-foreground">{t("reception.desk.debt", "Qarz")}</dt>
                <dd className="text-right font-medium text-amber-700 dark:text-amber-400">{currency(receipt.debtUzs)}</dd>
              </>
            )}
          </dl>
          {receipt.ticketNo && (
            <div className="flex flex-col items-center gap-1 rounded-xl bg-primary/10 py-4" data-testid="ticket">
              <span className="text-sm text-muted-foreground">{t("reception.desk.ticket", "Navbat raqami")}</span>
              <span className="text-5xl font-bold tracking-wider">{receipt.ticketNo}</span>
            </div>
          )}
        </div>
      )}
    </Dialog>
  );
}
