import type { Doctor } from "@tulpor/api-client";
import { cn } from "@tulpor/ui-web";
import { UserX } from "lucide-react";
import { useTranslation } from "react-i18next";
import { doctorTileCaption } from "./position-labels";

export interface DoctorPickerProps {
  doctors: readonly Doctor[];
  doctorId: string | null;
  onChange: (doctorId: string | null) => void;
}

const TILE = "flex min-h-16 flex-col items-start justify-center rounded-lg border px-3 py-2 text-left text-sm transition-colors";

/** "Shifokorsiz" and one tile per doctor; the chosen tile is marked. */
export function DoctorPicker({ doctors, doctorId, onChange }: DoctorPickerProps) {
  const { t } = useTranslation();
  if (doctors.length === 0) {
    return <p className="text-sm text-muted-foreground">{t("reception.desk.noDoctors", "Shifokorlar ro‘yxati bo‘sh. Xodimlar sozlamalaridan qo‘shing.")}</p>;
  }
  const tileClass = (chosen: boolean) => cn(TILE, chosen ? "border-primary bg-primary/10 ring-1 ring-primary" : "border-border hover:bg-muted");
  return (
    <div className="grid grid-cols-2 gap-2 sm:grid-cols-3 lg:grid-cols-4" role="group" aria-label={t("reception.desk.doctorSection", "2. Shifokor (ixtiyoriy)")}>
      <button type="button" className={tileClass(doctorId === null)} aria-pressed={doctorId === null} onClick={() => onChange(null)}>
        <span className="flex items-center gap-1.5 font-medium">
          <UserX className="h-4 w-4" aria-hidden />
          {t("reception.desk.noDoctor", "Shifokorsiz")}
        </span>
      </button>
      {doctors.map((doctor) => (
        <button
          key={doctor.id}
          type="button"
          className={tileClass(doctorId === doctor.id)}
          aria-pressed={doctorId === doctor.id}
          onClick={() => onChange(doctor.id)}
        >
          <span className="font-medium">{doctor.full_name}</span>
          <span className="text-xs text-muted-foreground">{doctorTileCaption(doctor, t)}</span>
        </button>
      ))}
    </div>
  );
}
