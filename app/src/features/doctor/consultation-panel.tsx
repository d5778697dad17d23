import { useQuery } from "@tanstack/react-query";
import type { DiagnosisTemplate, DoctorQueueRow } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { PenLine, Save } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { uzTimeText } from "../../lib/uz-date";
import { startingForm, withTemplate, type ConsultationForm, type SoapField } from "./consultation-form";
import { DOCTOR_KEYS } from "./doctor-keys";
import { Icd10Picker, pickLabel } from "./icd10-picker";
import { TemplateDialog } from "./template-dialog";
import { TemplatesBar } from "./templates-bar";
import { useConsultationSaves } from "./use-consultation-saves";
import { VitalsForm } from "./vitals-form";
import { toast } from "sonner";

const TEXT_AREA_CLASS =
  "min-h-20 w-full rounded-md border border-border bg-background px-3 py-2 text-sm outline-none focus-visible:border-primary focus-visible:ring-2 focus-visible:ring-primary/30";

/** The longest SOAP text the form takes. */
const SOAP_MAX = 10_000;

function SoapText({ label, value, placeholder, onChange, testId }: { label: string; value: string; placeholder?: string; onChange: (text: string) => void; testId: string }) {
  return (
    <label className="flex flex-col gap-1.5 text-sm font-medium">
      {label}
      <textarea className={TEXT_AREA_CLASS} value={value} placeholder={placeholder} maxLength={SOAP_MAX} data-testid={testId} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

function statusBadge(t: ReturnType<typeof useTranslation>["t"], status: string): string {
  if (status === "called") return t("doctor.consultation.statusCalled", "Chaqirilgan");
  if (status === "serving") return t("doctor.consultation.statusServing", "Qabulda");
  return status;
}

function ConsultationEditor({ row, patientId, initial }: { row: DoctorQueueRow; patientId: string; initial: ConsultationForm }) {
  const { t } = useTranslation();
  const [form, setForm] = useState(initial);
  // A new revision redraws the diagnosis field with the code a template set.
  const [pickerRevision, setPickerRevision] = useState(0);
  const [templateOpen, setTemplateOpen] = useState(false);
  const saves = useConsultationSaves(patientId, form);
  const setText = (field: SoapField) => (text: string) => setForm((current) => ({ ...current, [field]: text }));

  const apply = (template: DiagnosisTemplate) => {
    setForm((current) => withTemplate(current, template));
    if (template.diagnosis_code) setPickerRevision((n) => n + 1);
    // The use is only counted; a failure to count changes nothing for the doctor.
    api.doctor.useTemplate(template.id).catch(() => undefined);
    toast.success(t("doctor.templates.applied", "«{{name}}» shabloni qo‘llandi", { name: template.name }));
  };

  const pickerText = form.diagnosis_code ? pickLabel({ code: form.diagnosis_code, name_uz: form.diagnosis_text ?? "" }) : "";

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="text-lg font-semibold" data-testid="consultation-patient">
          {row.patient?.full_name}
        </h2>
        <span className="font-mono text-sm text-muted-foreground">{row.ticket_no ?? "—"}</span>
        <span
          className={cn(
            "rounded-full px-2 py-0.5 text-xs font-medium",
            row.status === "serving" ? "bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-200" : "bg-primary/10 text-primary",
          )}
          data-testid="consultation-status"
        >
          {statusBadge(t, row.status)}
        </span>
      </div>
      <TemplatesBar onApply={apply} onSaveAsTemplate={() => setTemplateOpen(true)} />
      <SoapText
        label={t("doctor.consultation.subjective", "Shikoyat (subyektiv)")}
        placeholder={t("doctor.consultation.subjectivePlaceholder", "Bemor shikoyatlari...")}
        value={form.soap_subjective}
        onChange={setText("soap_subjective")}
        testId="soap-subjective"
      />
      <div className="flex flex-col gap-1.5">
        <span className="text-sm font-medium">{t("doctor.consultation.vitals", "Vital belgilar")}</span>
        <VitalsForm patientId={patientId} />
      </div>
      <div className="flex flex-col gap-1.5">
        <span className="text-sm font-medium">{t("doctor.consultation.diagnosis", "Tashxis (ICD-10)")}</span>
        <Icd10Picker
          key={pickerRevision}
          code={form.diagnosis_code}
          initialText={pickerText}
          onPick={(pick) => setForm((current) => ({ ...current, diagnosis_code: pick.code, diagnosis_text: pick.name_uz }))}
        />
      </div>
      <SoapText label={t("doctor.consultation.objective", "Obyektiv ko'rik")} value={form.soap_objective} onChange={setText("soap_objective")} testId="soap-objective" />
      <SoapText label={t("doctor.consultation.assessment", "Baho (assessment)")} value={form.soap_assessment} onChange={setText("soap_assessment")} testId="soap-assessment" />
      <SoapText label={t("doctor.consultation.plan", "Davolash rejasi")} value={form.soap_plan} onChange={setText("soap_plan")} testId="soap-plan" />
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="outline" disabled={saves.busy} onClick={saves.saveDraft}>
          <Save className="h-4 w-4" aria-hidden />
          {t("doctor.consultation.saveDraft", "Qoralama saqlash")}
        </Button>
        <Button disabled={saves.busy || form.diagnosis_code === null} onClick={saves.sign}>
          <PenLine className="h-4 w-4" aria-hidden />
          {t("doctor.consultation.sign", "Imzolash")}
        </Button>
        {saves.savedAt && (
          <span className="ml-auto text-xs text-muted-foreground" data-testid="consultation-saved-at">
            {t("doctor.consultation.autosaved", "Avtomatik saqlandi · {{time}}", { time: uzTimeText(saves.savedAt) })}
          </span>
        )}
      </div>
      <TemplateDialog open={templateOpen} form={form} onClose={() => setTemplateOpen(false)} />
    </div>
  );
}

/** The middle panel: the consultation of the patient in the room, drawn anew for each patient. */
export function ConsultationPanel({ row }: { row: DoctorQueueRow | null }) {
  const { t } = useTranslation();
  const patientId = row?.patient?.id ?? null;
  const clinical = useQuery({
    queryKey: DOCTOR_KEYS.clinical(patientId ?? ""),
    queryFn: () => api.doctor.patientClinical(patientId ?? ""),
    enabled: patientId !== null,
  });

  let body: React.ReactNode;
  if (row === null || patientId === null) {
    body = (
      <div className="flex flex-col items-center gap-2 py-16 text-center" data-testid="consultation-empty">
        <p className="font-medium">{t("doctor.consultation.noPatient", "Qabul qilinadigan bemor yo'q")}</p>
        <p className="text-sm text-muted-foreground">{t("doctor.consultation.noPatientHint", "«Keyingi bemor» tugmasini bosing yoki navbatdan tanlang.")}</p>
      </div>
    );
  } else if (clinical.isError) {
    body = (
      <p className="text-sm text-red-600" role="alert">
        {clinical.error.message}
      </p>
    );
  } else if (clinical.data === undefined) {
    body = <p className="py-16 text-center text-sm text-muted-foreground">{t("doctor.loading", "Yuklanmoqda…")}</p>;
  } else {
    // Keyed by the queue row: each patient starts from a fresh form.
    body = <ConsultationEditor key={row.id} row={row} patientId={patientId} initial={startingForm(clinical.data.notes)} />;
  }
  return (
    <Card className="flex min-w-0 flex-col gap-4 p-4" data-testid="doctor-consultation">
      {body}
    </Card>
  );
}
