import { Button, Dialog } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { currency } from "./money-text";

export interface ConfirmCheckoutDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  patientName: string;
  lineCount: number;
  total: number;
  busy: boolean;
  onComplete: (withReceipt: boolean) => void;
}

/** "Qabulni yakunlash": complete with or without the receipt, or go back keeping the form. */
export function ConfirmCheckoutDialog({ open, onOpenChange, patientName, lineCount, total, busy, onComplete }: ConfirmCheckoutDialogProps) {
  const { t } = useTranslation();
  const summary = t("reception.desk.confirmText", "{{count}} ta xizmat, jami {{total}}. Yakunlash usulini tanlang.", {
    count: lineCount,
    total: currency(total),
  });
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("reception.desk.confirmTitle", "Qabulni yakunlash")}
      description={patientName ? `${patientName} — ${summary}` : summary}
      footer={
        <>
          <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
            {t("reception.desk.back", "Ortga")}
          </Button>
          <Button variant="outline" disabled={busy} onClick={() => onComplete(false)}>
            {t("reception.desk.completeNoReceipt", "Cheksiz yakunlash")}
          </Button>
          <Button disabled={busy} onClick={() => onComplete(true)}>
            {t("reception.desk.completeWithReceipt", "Chek bilan yakunlash")}
          </Button>
        </>
      }
    />
  );
}
