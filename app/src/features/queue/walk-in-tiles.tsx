import type { BookableService, Doctor } from "@tulpor/api-client";
import { moneyText } from "@tulpor/i18n";
import { cn } from "@tulpor/ui-web";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { staffRoleLabel } from "../../lib/role-labels";
import { serviceLabel } from "./walk-in";

const TILE = "flex min-h-14 flex-col items-start justify-center rounded-lg border px-3 py-2 text-left text-sm transition-colors";

function Tile({ chosen, onClick, children }: { chosen: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className={cn(TILE, chosen ? "border-primary bg-primary/10 ring-1 ring-primary" : "border-border hover:bg-muted")}
      aria-pressed={chosen}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** Step "Shifokor": one tile per doctor with the role and phone. */
export function DoctorTiles({ doctors, doctorId, onChoose }: { doctors: readonly Doctor[]; doctorId: string | null; onChoose: (id: string) => void }) {
  const { t } = useTranslation();
  if (doctors.length === 0) return <p className="text-sm text-muted-foreground">{t("queue.walkIn.chooseDoctor", "Shifokorni tanlang")}</p>;
  return (
    <div className="grid max-h-80 grid-cols-1 gap-2 overflow-y-auto sm:grid-cols-2" role="group" aria-label={t("queue.walkIn.stepDoctor", "Shifokor")}>
      {doctors.map((doctor) => (
        <Tile key={doctor.id} chosen={doctor.id === doctorId} onClick={() => onChoose(doctor.id)}>
          <span className="font-medium">{doctor.full_name}</span>
          <span className="text-xs text-muted-foreground">
            {staffRoleLabel(doctor.role, t)}
            {doctor.phone ? ` • ${doctor.phone}` : ""}
          </span>
        </Tile>
      ))}
    </div>
  );
}

/** Step "Xizmat": "none" first, then one tile per service with its price. */
export function ServiceTiles({
  services,
  serviceId,
  onChoose,
}: {
  services: readonly BookableService[];
  serviceId: string | null;
  onChoose: (id: string | null) => void;
}) {
  const { t, i18n } = useTranslation();
  return (
    <div className="grid max-h-80 grid-cols-1 gap-2 overflow-y-auto sm:grid-cols-2" role="group" aria-label={t("queue.walkIn.stepService", "Xizmat")}>
      <Tile chosen={serviceId === null} onClick={() => onChoose(null)}>
        <span className="font-medium">{t("queue.walkIn.noService", "Xizmat tanlang (ixtiyoriy)")}</span>
      </Tile>
      {services.map((service) => (
        <Tile key={service.id} chosen={service.id === serviceId} onClick={() => onChoose(service.id)}>
          <span className="font-medium">{serviceLabel(service)}</span>
          {service.price_uzs > 0 && <span className="text-xs text-muted-foreground">{moneyText(service.price_uzs, i18n.language)}</span>}
        </Tile>
      ))}
    </div>
  );
}
