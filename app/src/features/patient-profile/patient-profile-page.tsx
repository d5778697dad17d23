import { useQuery } from "@tanstack/react-query";
import { Card } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { ArrowLeft, ChevronRight } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Link, useParams } from "react-router";
import { api } from "../../lib/api";
import { LoginCard } from "./login-card";
import { PatientFilesCard } from "./patient-files-card";
import { ageYears, genderKey } from "./profile-text";
import { TimelineTabs } from "./timeline-tabs";

/** One patient's whole history from the timeline read, with the chat-bot login and files. */
export function PatientProfilePage() {
  const { t } = useTranslation();
  const { id = "" } = useParams();
  const timeline = useQuery({ queryKey: ["patients", id, "timeline"], queryFn: () => api.patients.timeline(id), enabled: id !== "" });
  const patient = timeline.data?.patient ?? null;
  const summary = timeline.data?.summary;
  const name = patient?.full_name ?? t("patientProfile.unknownName", "Bemor");
  const age = ageYears(patient?.dob, new Date());
  const gender = genderKey(patient?.gender);
  const line = [
    age === null ? "—" : t("patientProfile.age", "{{age}} yosh", { age }),
    gender === "male" ? t("patientProfile.male", "Erkak") : gender === "female" ? t("patientProfile.female", "Ayol") : "—",
    patient?.phone ?? "—",
  ].join(" · ");

  const figure = (label: string, value: string, testId: string) => (
    <Card className="flex flex-col gap-1 p-3">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="text-lg font-semibold tabular-nums" data-testid={testId}>{value}</span>
    </Card>
  );

  return (
    <section className="mx-auto flex max-w-5xl flex-col gap-4 p-4 md:p-6" data-testid="patient-profile-page">
      <nav className="flex items-center gap-1 text-sm text-muted-foreground" aria-label={t("patientProfile.trail", "Yo'l")}>
        <Link to="/reception" className="hover:underline">{t("patientProfile.patients", "Bemorlar")}</Link>
        <ChevronRight className="h-4 w-4" aria-hidden />
        <span className="text-foreground">{name}</span>
      </nav>
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold" data-testid="patient-name">{name}</h1>
          <p className="text-sm text-muted-foreground">{timeline.isPending ? t("app.loading", "Yuklanmoqda…") : line}</p>
        </div>
        <Link to="/reception" className="inline-flex items-center gap-1 text-sm text-primary hover:underline">
          <ArrowLeft className="h-4 w-4" aria-hidden />
          {t("patientProfile.back", "Orqaga")}
        </Link>
      </header>
      {timeline.isError && <Card className="p-4 text-sm text-red-600">{timeline.error.message}</Card>}
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        {figure(t("patientProfile.tab.visits", "Tashriflar"), String(summary?.visits ?? 0), "figure-visits")}
        {figure(t("patientProfile.tab.lab", "Tahlillar"), String(summary?.lab_orders ?? 0), "figure-lab")}
        {figure(t("patientProfile.tab.rx", "Retseptlar"), String(summary?.prescriptions ?? 0), "figure-rx")}
        {figure(t("patientProfile.tab.stays", "Statsionar"), String(summary?.stays ?? 0), "figure-stays")}
        {figure(t("patientProfile.totalPaid", "Jami to'lov"), t("journal.entry.amount", "{{amount}} so'm", { amount: formatUzs(summary?.total_spent_uzs ?? 0) }), "figure-total")}
      </div>
      <Card className="p-4">
        <TimelineTabs timeline={timeline.data} />
      </Card>
      <div className="grid gap-4 md:grid-cols-2">
        <LoginCard patientId={id} />
        <PatientFilesCard patientId={id} />
      </div>
    </section>
  );
}
