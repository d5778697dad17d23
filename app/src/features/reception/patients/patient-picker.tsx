import { useQuery } from "@tanstack/react-query";
import { TEXT_LIMITS } from "@tulpor/schemas";
import { Button, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { Search, X } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../../lib/api";
import { toastError } from "../../../lib/toast-error";

/** Search texts shorter than this ask nothing. */
export const PATIENT_SEARCH_MIN_LENGTH = 2;
const PATIENT_SEARCH_PAGE_SIZE = 20;

/** Cache key of one patient search; every patient read starts with "patients". */
export const patientSearchKey = (q: string) => ["patients", "search", q] as const;

export interface PatientPickerProps {
  /** The chosen patient's id, or null. */
  value: string | null;
  /** The chosen patient's label. */
  label: string;
  /** (id, full name), or (null, "") when cleared. */
  onChange: (id: string | null, fullName: string) => void;
  placeholder?: string;
}

/** Finds a patient by name or phone; while one is chosen, shows it with a button to choose again. */
export function PatientPicker({ value, label, onChange, placeholder }: PatientPickerProps) {
  const { t } = useTranslation();
  if (value !== null) {
    return (
      <div className="flex items-center justify-between gap-2 rounded-md border border-border bg-muted/40 px-3 py-2">
        <span className="truncate text-sm font-medium">
          {label === "" ? t("patient.picker.chosen", "Mijoz tanlangan") : label}
        </span>
        <Button variant="ghost" size="icon" aria-label={t("patient.picker.change", "O'zgartirish")} onClick={() => onChange(null, "")}>
          <X className="h-4 w-4" aria-hidden />
        </Button>
      </div>
    );
  }
  return <PatientSearch placeholder={placeholder ?? t("patient.picker.placeholder", "Mijozni qidiring (ism yoki telefon)")} onChange={onChange} />;
}

function PatientSearch({ placeholder, onChange }: { placeholder: string; onChange: PatientPickerProps["onChange"] }) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const q = text.trim();
  const searching = q.length >= PATIENT_SEARCH_MIN_LENGTH;
  const found = useQuery({
    queryKey: patientSearchKey(q),
    queryFn: () => api.patients.list({ q, page: 1, pageSize: PATIENT_SEARCH_PAGE_SIZE }),
    enabled: searching,
  });

  useEffect(() => {
    if (found.error) toastError(found.error);
  }, [found.error]);

  return (
    <div className="flex flex-col gap-2">
      <div className="relative">
        <Search className="pointer-events-none absolute top-1/2 left-3 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
        <input
          type="search"
          className={cn(FIELD_CLASS, "pl-9")}
          placeholder={placeholder}
          aria-label={placeholder}
          maxLength={TEXT_LIMITS.search}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </div>
      {searching && (
        <div className="max-h-72 overflow-y-auto rounded-md border border-border">
          {found.isPending ? (
            <p className="p-3 text-sm text-muted-foreground">{t("patient.picker.searching", "Qidirilmoqda…")}</p>
          ) : (found.data?.items.length ?? 0) === 0 ? (
            <div className="p-3 text-sm">
              <p className="font-medium">{t("patient.picker.notFound", "Topilmadi")}</p>
              <p className="text-muted-foreground">{t("patient.picker.tryOther", "Boshqa ism/raqam kiriting")}</p>
            </div>
          ) : (
            <ul className="divide-y divide-border">
              {found.data?.items.map((patient) => (
                <li key={patient.id}>
                  <button
                    type="button"
                    className="flex w-full items-center justify-between gap-2 px-3 py-2 text-left text-sm hover:bg-muted"
                    onClick={() => {
                      onChange(patient.id, patient.full_name);
                      setText("");
                    }}
                  >
                    <span className="truncate font-medium">{patient.full_name}</span>
                    <span className="shrink-0 text-muted-foreground tabular-nums">{patient.phone ?? ""}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
