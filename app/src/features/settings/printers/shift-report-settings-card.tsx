import { Button } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { getShiftReportSettings } from "../../../lib/shift-report";
import { SettingsCard } from "./form-parts";
import { ShiftReportSettingsDialog } from "./shift-report-settings-dialog";

/** The printer page's card for the shift report: its current paper and title, and the dialog. */
export function ShiftReportSettingsCard({ clinicName }: { clinicName: string }) {
  const { t } = useTranslation();
  const [current, setCurrent] = useState(getShiftReportSettings);
  const [open, setOpen] = useState(false);
  return (
    <SettingsCard title={t("printers.shiftReport.cardTitle", "Smena hisoboti chop etish sozlamalari")} testId="shift-report-settings-card">
      <p className="text-sm text-muted-foreground">
        {t(
          "printers.shiftReport.cardText",
          "Smena yopilganda hisobotni A4/PDF, 80mm yoki 58mm formatda chiqarish. Qaysi bo'limlar ko'rinishini va dizaynni o'zingiz sozlaysiz.",
        )}
      </p>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <span className="text-sm" data-testid="shift-report-current">
          <span className="font-semibold">{current.paper_width.toUpperCase()}</span> · {current.title}
        </span>
        <Button variant="outline" onClick={() => setOpen(true)}>
          {t("printers.shiftReport.open", "Sozlash va sinash")}
        </Button>
      </div>
      {open && (
        <ShiftReportSettingsDialog
          clinicName={clinicName}
          onClose={() => {
            setOpen(false);
            // "Standart" forgets the stored record even when the dialog is then cancelled.
            setCurrent(getShiftReportSettings());
          }}
        />
      )}
    </SettingsCard>
  );
}
