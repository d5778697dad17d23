import { Button } from "@tulpor/ui-web";
import { BarChart3, RefreshCw } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ConsultationPanel } from "./consultation-panel";
import { currentRow } from "./current-row";
import { DoctorPicker } from "./doctor-picker";
import { HeaderWidgets } from "./header-widgets";
import { PatientCard } from "./patient-card";
import { QueuePanel } from "./queue-panel";
import { StatisticsDialog } from "./statistics-dialog";
import { useDoctorDashboard } from "./use-doctor-dashboard";
import { useQueueMoves } from "./use-queue-moves";
import { useShortcuts } from "./use-shortcuts";
import { useWorkspaceDoctor, type WorkspaceDoctor } from "./use-workspace-doctor";

/** The three panels of one doctor's day: the queue, the consultation and the patient's card. */
function Workspace({ doctor, requestedId, mayPick, onChange }: { doctor: WorkspaceDoctor; requestedId: string | null; mayPick: boolean; onChange: () => void }) {
  const { t } = useTranslation();
  const [statsOpen, setStatsOpen] = useState(false);
  const dashboard = useDoctorDashboard(requestedId, true);
  const moves = useQueueMoves();
  const current = currentRow(dashboard.data);

  useShortcuts(dashboard.data !== undefined, current?.status ?? null, (action) => {
    if (moves.busy) return;
    if (action === "next") moves.move({ kind: "next", doctorId: doctor.id });
    else if (action === "accept" && current) moves.move({ kind: "accept", id: current.id });
    else if (action === "complete" && current) moves.move({ kind: "complete", id: current.id });
  });

  return (
    <section className="flex flex-col gap-4 p-4 lg:p-6" data-testid="doctor-workspace">
      <header className="flex flex-col gap-3 xl:flex-row xl:items-center xl:justify-between">
        <div className="flex flex-wrap items-center gap-3">
          <div>
            <h1 className="text-2xl font-semibold">{t("nav.doctor", "Shifokor oynasi")}</h1>
            <p className="text-sm text-muted-foreground" data-testid="doctor-workspace-doctor">
              {doctor.full_name}
            </p>
          </div>
          {mayPick && (
            <Button size="sm" variant="outline" onClick={onChange}>
              <RefreshCw className="h-4 w-4" aria-hidden />
              {t("doctor.page.change", "O'zgartirish")}
            </Button>
          )}
        </div>
        <div className="flex flex-wrap items-center gap-2">
          {dashboard.data && <HeaderWidgets dashboard={dashboard.data} />}
          <Button
            size="icon"
            variant="outline"
            title={t("doctor.page.statistics", "Statistika")}
            aria-label={t("doctor.page.statistics", "Statistika")}
            onClick={() => setStatsOpen(true)}
          >
            <BarChart3 className="h-4 w-4" aria-hidden />
          </Button>
        </div>
      </header>
      {dashboard.isError && (
        <p className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200" role="alert">
          {t("doctor.page.readFailed", "Navbatni yuklab bo‘lmadi: {{message}}", { message: dashboard.error.message })}
        </p>
      )}
      {dashboard.data === undefined ? (
        !dashboard.isError && <p className="py-16 text-center text-sm text-muted-foreground">{t("doctor.loading", "Yuklanmoqda…")}</p>
      ) : (
        <div className="grid gap-4 lg:grid-cols-[16rem_minmax(0,1fr)] 2xl:grid-cols-[17rem_minmax(0,1fr)_24rem]">
          <QueuePanel dashboard={dashboard.data} current={current} doctorId={doctor.id} busy={moves.busy} onMove={moves.move} />
          <ConsultationPanel row={current} />
          <div className="lg:col-span-2 2xl:col-span-1">
            <PatientCard patientId={current?.patient?.id ?? null} />
          </div>
        </div>
      )}
      <StatisticsDialog open={statsOpen} onClose={() => setStatsOpen(false)} doctorName={doctor.full_name} doctorId={requestedId} />
    </section>
  );
}

/** The doctor's workspace (`/doctor`), the home page of a doctor. */
export function DoctorWorkspacePage() {
  const choice = useWorkspaceDoctor();
  if (choice.doctor === null) {
    if (!choice.mayPick) return null;
    return <DoctorPicker doctors={choice.doctors} pending={choice.doctorsPending} onChoose={choice.choose} />;
  }
  // Keyed by the doctor: another doctor's workspace starts with nothing of the previous one's.
  return <Workspace key={choice.doctor.id} doctor={choice.doctor} requestedId={choice.requestedId} mayPick={choice.mayPick} onChange={choice.change} />;
}
