import { useMutation, useQueryClient } from "@tanstack/react-query";
import { computeBmi, criticalVitals } from "@tulpor/schemas";
import { Button, cn, FIELD_CLASS } from "@tulpor/ui-web";
import { AlertTriangle } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { DOCTOR_KEYS } from "./doctor-keys";
import { localStore } from "./local-store";
import { bmiCategoryLabel, VITAL_LEVEL_CLASS, vitalInputLabel, vitalKindLabel } from "./vital-labels";
import { checkVitals, EMPTY_VITALS, fieldLevel, isEmptyVitals, readVitalsDraft, VITAL_FIELDS, vitalNumber, vitalsDraftKey, type VitalField, type VitalTexts } from "./vitals-draft";

const store = localStore();

/**
 * The vital signs of the consultation: seven inputs kept as a draft in this browser while typed
 * (no record is written until "Vitalsni saqlash"), coloured by the shared thresholds, with a
 * banner for critical values and the body-mass index.
 */
export function VitalsForm({ patientId }: { patientId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [texts, setTexts] = useState<VitalTexts>(() => readVitalsDraft(store, patientId));
  const [shownProblems, setShownProblems] = useState(false);

  const edit = (field: VitalField, text: string) => {
    const next = { ...texts, [field]: text };
    setTexts(next);
    store.write(vitalsDraftKey(patientId), next);
  };

  const check = checkVitals(texts);
  const critical = criticalVitals(texts);
  const bmi = useMemo(() => {
    const weight = vitalNumber(texts.weight_kg);
    const height = vitalNumber(texts.height_cm);
    return computeBmi(weight, height);
  }, [texts.weight_kg, texts.height_cm]);

  const save = useMutation({
    mutationFn: () => {
      const result = checkVitals(texts);
      if (!result.ok) throw new Error(t("doctor.vitals.invalid", "Belgilangan qiymatlarni tekshiring"));
      return api.doctor.recordVitals({ patient_id: patientId, ...result.values });
    },
    onSuccess: () => {
      toast.success(t("doctor.vitals.saved", "Vitals saqlandi"));
      store.remove(vitalsDraftKey(patientId));
      setTexts({ ...EMPTY_VITALS });
      setShownProblems(false);
      void queryClient.invalidateQueries({ queryKey: DOCTOR_KEYS.clinical(patientId) });
    },
    onError: (error) => {
      setShownProblems(true);
      toastError(error);
    },
  });

  const problemText = (field: VitalField): string | null => {
    if (!shownProblems || check.ok) return null;
    const problem = check.problems[field];
    if (problem === "number") return t("doctor.vitals.notNumber", "Son kiriting");
    if (problem === "range") return t("doctor.vitals.outOfRange", "Qiymat chegaradan tashqarida");
    return null;
  };

  return (
    <div className="flex flex-col gap-2" data-testid="vitals-form">
      <div className="grid grid-cols-4 gap-2 sm:grid-cols-7">
        {VITAL_FIELDS.map((field) => {
          const level = fieldLevel(field, texts[field]);
          const problem = problemText(field);
          return (
            <label key={field} className="flex flex-col gap-1 text-xs font-medium">
              {vitalInputLabel(t, field)}
              <input
                className={cn(FIELD_CLASS, "h-9 px-2", level !== null && VITAL_LEVEL_CLASS[level], problem !== null && "border-red-600")}
                inputMode="decimal"
                maxLength={8}
                value={texts[field]}
                data-testid={`vital-${field}`}
                data-level={level ?? undefined}
                aria-invalid={problem !== null ? true : undefined}
                title={problem ?? undefined}
                onChange={(event) => edit(field, event.target.value)}
              />
            </label>
          );
        })}
      </div>
      {critical.length > 0 && (
        <p className="flex items-center gap-2 rounded-md border border-red-600 bg-red-50 px-3 py-2 text-sm font-medium text-red-700 dark:bg-red-950 dark:text-red-300" role="alert" data-testid="vitals-critical">
          <AlertTriangle className="h-4 w-4 shrink-0" aria-hidden />
          <span>
            {t("doctor.vitals.critical", "Kritik ko‘rsatkich!")} {critical.map((entry) => `${vitalKindLabel(t, entry.kind)}: ${entry.value}`).join(" · ")}
          </span>
        </p>
      )}
      <div className="flex flex-wrap items-center gap-2">
        {bmi && (
          <span className={cn("rounded-md border px-2 py-1 text-xs font-medium", VITAL_LEVEL_CLASS[bmi.level])} data-testid="vitals-bmi" data-level={bmi.level}>
            {t("doctor.vitals.bmi", "BMI {{value}} · {{category}}", { value: bmi.value, category: bmiCategoryLabel(t, bmi.category) })}
          </span>
        )}
        <Button size="sm" variant="outline" className="ml-auto" disabled={save.isPending || isEmptyVitals(texts)} onClick={() => save.mutate()}>
          {t("doctor.vitals.save", "Vitalsni saqlash")}
        </Button>
      </div>
    </div>
  );
}
