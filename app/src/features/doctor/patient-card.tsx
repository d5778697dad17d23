import { useQuery } from "@tanstack/react-query";
import { Card, cn } from "@tulpor/ui-web";
import { AlertTriangle } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { currency } from "../reception/money-text";
import { ageYears } from "../patient-profile/profile-text";
import { CardFiles } from "./card-files";
import { CardHistory } from "./card-history";
import { CardOverview } from "./card-overview";
import { CardVisits } from "./card-visits";
import { DOCTOR_KEYS } from "./doctor-keys";

type CardTab = "overview" | "history" | "files" | "visits";

function genderText(t: ReturnType<typeof useTranslation>["t"], gender: string | null): string | null {
  if (gender === "male") return t("doctor.card.male", "Erkak");
  if (gender === "female") return t("doctor.card.female", "Ayol");
  return gender;
}

/** The right panel: the patient's medical record. The file list is read only while its tab is open. */
export function PatientCard({ patientId }: { patientId: string | null }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<CardTab>("overview");
  const id = patientId ?? "";
  const enabled = patientId !== null;
  const timeline = useQuery({ queryKey: DOCTOR_KEYS.timeline(id), queryFn: () => api.patients.timeline(id), enabled });
  const clinical = useQuery({ queryKey: DOCTOR_KEYS.clinical(id), queryFn: () => api.doctor.patientClinical(id), enabled });
  const financial = useQuery({ queryKey: DOCTOR_KEYS.financial(id), queryFn: () => api.doctor.financial(id), enabled });
  const history = useQuery({ queryKey: DOCTOR_KEYS.history(id), queryFn: () => api.doctor.getHistory(id), enabled });

  if (patientId === null) {
    return (
      <Card className="flex items-center justify-center p-4 py-16 text-sm text-muted-foreground" data-testid="patient-card">
        {t("doctor.card.noPatient", "Bemor tanlanmagan")}
      </Card>
    );
  }

  const patient = timeline.data?.patient ?? null;
  const age = ageYears(patient?.dob, new Date());
  const facts = [age === null ? null : t("doctor.card.age", "{{n}} yosh", { n: age }), genderText(t, patient?.gender ?? null), patient?.phone ?? null].filter(
    (fact): fact is string => fact !== null && fact !== "",
  );
  const debt = financial.data?.outstanding_debt_uzs ?? 0;
  const allergies = history.data?.allergies ?? [];
  const tabs: { key: CardTab; label: string }[] = [
    { key: "overview", label: t("doctor.card.tabOverview", "Umumiy") },
    { key: "history", label: t("doctor.card.tabHistory", "Anamnez") },
    { key: "files", label: t("doctor.card.tabFiles", "Fayllar") },
    { key: "visits", label: t("doctor.card.tabVisits", "Tashriflar") },
  ];
  const failure = timeline.error ?? clinical.error ?? financial.error ?? history.error;

  return (
    <Card className="flex min-w-0 flex-col gap-3 p-4" data-testid="patient-card">
      <div>
        <h2 className="font-semibold" data-testid="patient-card-name">
          {patient?.full_name ?? (timeline.isPending ? t("doctor.loading", "Yuklanmoqda…") : "—")}
        </h2>
        {facts.length > 0 && <p className="text-sm text-muted-foreground">{facts.join(" · ")}</p>}
      </div>
      {failure && (
        <p className="text-sm text-red-600" role="alert">
          {failure.message}
        </p>
      )}
      {debt > 0 && (
        <p className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm font-medium text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200" data-testid="patient-card-debt">
          {t("doctor.card.debt", "Qarz: {{amount}}", { amount: currency(debt) })}
        </p>
      )}
      {allergies.length > 0 && (
        <p className="flex items-start gap-1.5 rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200" data-testid="patient-card-allergies">
          <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
          <span>
            {t("doctor.card.allergies", "Allergiya: ")}
            {allergies.join(", ")}
          </span>
        </p>
      )}
      <div className="flex flex-wrap gap-1 border-b border-border" role="tablist">
        {tabs.map(({ key, label }) => (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={tab === key}
            className={cn("-mb-px border-b-2 px-3 py-1.5 text-sm", tab === key ? "border-primary font-medium text-primary" : "border-transparent text-muted-foreground hover:text-foreground")}
            onClick={() => setTab(key)}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "overview" && <CardOverview clinical={clinical.data} timeline={timeline.data} />}
      {tab === "history" &&
        (history.data ? <CardHistory patientId={patientId} history={history.data} /> : <p className="text-sm text-muted-foreground">{t("doctor.loading", "Yuklanmoqda…")}</p>)}
      {tab === "files" && <CardFiles patientId={patientId} />}
      {tab === "visits" && <CardVisits timeline={timeline.data} />}
    </Card>
  );
}
