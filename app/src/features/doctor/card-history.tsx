import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { MedicalHistory, MedicalHistoryBody } from "@tulpor/api-client";
import { Button, FIELD_CLASS } from "@tulpor/ui-web";
import { Plus, X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { DOCTOR_KEYS } from "./doctor-keys";

type ListField = "allergies" | "chronic_conditions";

/** The longest entry of an allergy or condition list. */
const ENTRY_MAX = 200;

function ChipList({
  title,
  items,
  placeholder,
  busy,
  testId,
  onChange,
}: {
  title: string;
  items: readonly string[];
  placeholder: string;
  busy: boolean;
  testId: string;
  onChange: (next: string[]) => void;
}) {
  const { t } = useTranslation();
  const [entry, setEntry] = useState("");
  const add = () => {
    const text = entry.trim();
    if (text === "") return;
    setEntry("");
    if (!items.includes(text)) onChange([...items, text]);
  };
  return (
    <div className="flex flex-col gap-1.5" data-testid={testId}>
      <h4 className="text-xs font-semibold uppercase text-muted-foreground">{title}</h4>
      <div className="flex flex-wrap gap-1">
        {items.map((item) => (
          <span key={item} className="inline-flex items-center gap-1 rounded-full bg-muted px-2 py-0.5 text-xs">
            {item}
            <button
              type="button"
              aria-label={t("doctor.history.remove", "{{item}} — olib tashlash", { item })}
              disabled={busy}
              onClick={() => onChange(items.filter((other) => other !== item))}
            >
              <X className="h-3 w-3" aria-hidden />
            </button>
          </span>
        ))}
      </div>
      <div className="flex gap-1">
        <input
          className={`${FIELD_CLASS} h-8`}
          placeholder={placeholder}
          value={entry}
          maxLength={ENTRY_MAX}
          onChange={(event) => setEntry(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              add();
            }
          }}
        />
        <Button size="icon" variant="outline" className="h-8 w-8 shrink-0" disabled={busy} aria-label={placeholder} onClick={add}>
          <Plus className="h-4 w-4" aria-hidden />
        </Button>
      </div>
    </div>
  );
}

/** "Anamnez": allergies and chronic conditions to edit; medications, operations and blood group to read. */
export function CardHistory({ patientId, history }: { patientId: string; history: MedicalHistory }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const update = useMutation({
    mutationFn: (body: MedicalHistoryBody) => api.doctor.updateHistory(patientId, body),
    onSuccess: (saved) => {
      queryClient.setQueryData(DOCTOR_KEYS.history(patientId), saved);
      toast.success(t("doctor.history.updated", "Anamnez yangilandi"));
    },
    onError: (error) => toastError(error),
    onSettled: () => void queryClient.invalidateQueries({ queryKey: DOCTOR_KEYS.history(patientId) }),
  });
  const change = (field: ListField) => (next: string[]) => update.mutate({ [field]: next });
  return (
    <div className="flex flex-col gap-4">
      <ChipList
        title={t("doctor.history.allergies", "Allergiyalar")}
        items={history.allergies}
        placeholder={t("doctor.history.newAllergy", "Yangi allergiya...")}
        busy={update.isPending}
        testId="history-allergies"
        onChange={change("allergies")}
      />
      <ChipList
        title={t("doctor.history.chronic", "Surunkali kasalliklar")}
        items={history.chronic_conditions}
        placeholder={t("doctor.history.newChronic", "Surunkali kasallik...")}
        busy={update.isPending}
        testId="history-chronic"
        onChange={change("chronic_conditions")}
      />
      <div>
        <h4 className="text-xs font-semibold uppercase text-muted-foreground">{t("doctor.history.medications", "Doimiy dorilar")}</h4>
        {history.current_medications.length === 0 ? (
          <p className="text-sm text-muted-foreground">—</p>
        ) : (
          <ul className="text-sm">
            {history.current_medications.map((medication, index) => (
              <li key={index}>{medication.dose ? `${medication.name} · ${medication.dose}` : medication.name}</li>
            ))}
          </ul>
        )}
      </div>
      <div>
        <h4 className="text-xs font-semibold uppercase text-muted-foreground">{t("doctor.history.surgeries", "Operatsiyalar")}</h4>
        {history.surgeries.length === 0 ? (
          <p className="text-sm text-muted-foreground">—</p>
        ) : (
          <ul className="text-sm">
            {history.surgeries.map((surgery, index) => (
              <li key={index}>{surgery.year !== null ? `${surgery.name} (${surgery.year})` : surgery.name}</li>
            ))}
          </ul>
        )}
      </div>
      <p className="text-sm">
        {t("doctor.history.bloodType", "Qon guruhi: ")}
        <span className="font-medium">{history.blood_type ?? "—"}</span>
      </p>
    </div>
  );
}
