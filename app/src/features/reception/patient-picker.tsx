import { useQuery } from "@tanstack/react-query";
import { Button, FIELD_CLASS } from "@tulpor/ui-web";
import { Search, UserPlus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { patientInitial, type DeskPatient } from "./desk-patient";
import { useErrorToast } from "./use-error-toast";

/** Search needs this many characters before it asks the server. */
const MIN_SEARCH = 2;

export const patientSearchKey = (q: string) => ["patients", "search", q] as const;

function PatientInitial({ patient }: { patient: DeskPatient }) {
  return (
    <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary/10 text-sm font-semibold text-primary" aria-hidden>
      {patientInitial(patient)}
    </span>
  );
}

export interface PatientPickerProps {
  patient: DeskPatient | null;
  onSelect: (patient: DeskPatient | null) => void;
  onNewPatient: () => void;
}

/** The desk's patient search, or the selected patient with "O‘zgartirish". */
export function PatientPicker({ patient, onSelect, onNewPatient }: PatientPickerProps) {
  const { t } = useTranslation();
  const [q, setQ] = useState("");
  const searching = q.length >= MIN_SEARCH;
  const results = useQuery({
    queryKey: patientSearchKey(q),
    queryFn: () => api.patients.list({ q, page: 1, pageSize: 20 }),
    enabled: searching && patient === null,
  });
  useErrorToast(results.error);

  if (patient) {
    return (
      <div className="flex items-center gap-3 rounded-lg border border-border p-3" data-testid="selected-patient">
        <PatientInitial patient={patient} />
        <div className="min-w-0 flex-1">
          <div className="truncate font-medium">{patient.full_name}</div>
          <div className="text-sm text-muted-foreground">
            {patient.phone || "—"}
            {patient.dob ? ` · ${patient.dob}` : ""}
          </div>
        </div>
        <Button variant="outline" size="sm" onClick={() => onSelect(null)}>
          {t("reception.desk.changePatient", "O‘zgartirish")}
        </Button>
      </div>
    );
  }

  const rows = results.data?.items ?? [];
  return (
    <div className="flex flex-col gap-2">
      <div className="flex gap-2">
        <label className="relative flex-1">
          <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
          <input
            className={`${FIELD_CLASS} pl-9`}
            type="search"
            value={q}
            placeholder={t("reception.desk.patientSearch", "Ism, familiya yoki telefon...")}
            aria-label={t("reception.desk.patientSearch", "Ism, familiya yoki telefon...")}
            onChange={(event) => setQ(event.target.value)}
          />
        </label>
        <Button variant="outline" onClick={onNewPatient}>
          <UserPlus className="h-4 w-4" aria-hidden />
          {t("reception.desk.newPatient", "Yangi bemor")}
        </Button>
      </div>
      {searching &&
        (results.isFetching && !results.data ? (
          <p className="px-1 text-sm text-muted-foreground">{t("reception.desk.searching", "Qidirilmoqda…")}</p>
        ) : rows.length === 0 ? (
          <div className="flex flex-col items-center gap-1 rounded-lg border border-dashed border-border p-4 text-center">
            <p className="font-medium">{t("reception.desk.patientNotFound", "Bemor topilmadi")}</p>
            <p className="text-sm text-muted-foreground">{t("reception.desk.createPatientHint", "Yangi bemor yarating")}</p>
            <Button size="sm" className="mt-2" onClick={onNewPatient}>
              {t("reception.desk.addPatient", "Yangi bemor qo‘shish")}
            </Button>
          </div>
        ) : (
          <ul className="flex max-h-72 flex-col overflow-y-auto rounded-lg border border-border" aria-label={t("reception.desk.patientResults", "Topilgan bemorlar")}>
            {rows.map((row) => (
              <li key={row.id}>
                <button
                  type="button"
                  className="flex w-full items-center gap-3 px-3 py-2 text-left hover:bg-muted"
                  onClick={() => onSelect({ id: row.id, full_name: row.full_name, last_name: row.last_name, phone: row.phone, dob: row.dob })}
                >
                  <PatientInitial patient={row} />
                  <span className="min-w-0 flex-1 truncate font-medium">{row.full_name}</span>
                  <span className="text-sm text-muted-foreground">{row.phone || "—"}</span>
                </button>
              </li>
            ))}
          </ul>
        ))}
    </div>
  );
}
