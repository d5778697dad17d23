import type { PatientClinical, PatientTimeline } from "@tulpor/api-client";
import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { yearMonthDayText } from "../../lib/uz-moment";
import { currency } from "../reception/money-text";

/** How many of the newest notes "Oxirgi tashxislar" lists. */
const RECENT_DIAGNOSES = 5;

function Tile({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <Card className="flex flex-col gap-0.5 p-2">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="font-semibold tabular-nums" data-testid={testId}>
        {value}
      </span>
    </Card>
  );
}

/** "Umumiy": the latest vital signs, the timeline's figures and the latest diagnoses. */
export function CardOverview({ clinical, timeline }: { clinical: PatientClinical | undefined; timeline: PatientTimeline | undefined }) {
  const { t } = useTranslation();
  const last = clinical?.vitals[0];
  const parts: string[] = [];
  if (last) {
    if (last.temperature_c !== null) parts.push(`${t("doctor.card.lastTemperature", "T°")} ${last.temperature_c}`);
    if (last.pulse_bpm !== null) parts.push(`${t("doctor.card.lastPulse", "Puls")} ${last.pulse_bpm}`);
    if (last.systolic_mmhg !== null) parts.push(`${t("doctor.card.lastPressure", "BP")} ${last.systolic_mmhg}/${last.diastolic_mmhg ?? "—"}`);
    if (last.oxygen_saturation !== null) parts.push(`${t("doctor.card.lastSaturation", "SpO₂")} ${last.oxygen_saturation}%`);
  }
  const summary = timeline?.summary;
  const notes = (clinical?.notes ?? []).slice(0, RECENT_DIAGNOSES);
  return (
    <div className="flex flex-col gap-3">
      <div>
        <h4 className="text-xs font-semibold uppercase text-muted-foreground">{t("doctor.card.lastVitals", "Oxirgi vitals")}</h4>
        <p className="text-sm" data-testid="card-last-vitals">
          {parts.length > 0 ? parts.join(" · ") : "—"}
        </p>
      </div>
      <div className="grid grid-cols-2 gap-2">
        <Tile label={t("doctor.card.visits", "Tashriflar")} value={String(summary?.visits ?? 0)} testId="card-visits" />
        <Tile label={t("doctor.card.prescriptions", "Retseptlar")} value={String(summary?.prescriptions ?? 0)} testId="card-prescriptions" />
        <Tile label={t("doctor.card.lab", "Lab")} value={String(summary?.lab_orders ?? 0)} testId="card-lab" />
        <Tile label={t("doctor.card.spent", "Sarflagan")} value={currency(summary?.total_spent_uzs ?? 0)} testId="card-spent" />
      </div>
      <div>
        <h4 className="text-xs font-semibold uppercase text-muted-foreground">{t("doctor.card.recentDiagnoses", "Oxirgi tashxislar")}</h4>
        {notes.length === 0 ? (
          <p className="text-sm text-muted-foreground">{t("doctor.card.noDiagnoses", "Tashxis tarixi yo'q")}</p>
        ) : (
          <ul className="flex flex-col divide-y divide-border">
            {notes.map((note) => (
              <li key={note.id} className="flex flex-col py-1.5 text-sm" data-testid="card-diagnosis" data-final={note.is_final ? "true" : "false"}>
                <span>
                  <span className="font-mono font-semibold">{note.diagnosis_code ?? "—"}</span> {note.diagnosis_text ?? "—"}
                  {!note.is_final && <span className="ml-1 rounded bg-muted px-1 text-xs text-muted-foreground">{t("doctor.card.draft", "Qoralama")}</span>}
                </span>
                <span className="text-xs text-muted-foreground">
                  {yearMonthDayText(note.signed_at ?? note.created_at)} · {note.author?.full_name ?? "—"}
                </span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
