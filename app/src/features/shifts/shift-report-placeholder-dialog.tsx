import { Button, Dialog } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";

export interface ShiftReportRequest {
  shiftId: string;
  /** True for the X report of the still open shift. */
  current: boolean;
}

/**
 * Stands where the shift report will open (after closing, from the history and as the X report)
 * until the report module exists: it names the shift and says the report is being prepared.
 */
export function ShiftReportPlaceholderDialog({ request, onClose }: { request: ShiftReportRequest | null; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <Dialog
      open={request !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={request?.current ? t("cashier.shift.xReport", "X-hisobot") : t("cashier.shift.report", "Smena hisoboti")}
      description={t("app.underConstruction", "Bu bo‘lim tayyorlanmoqda")}
      footer={
        <Button variant="outline" onClick={onClose}>
          {t("cashier.shift.close", "Yopish")}
        </Button>
      }
    >
      <p className="text-xs text-muted-foreground">ID: {request?.shiftId}</p>
    </Dialog>
  );
}
