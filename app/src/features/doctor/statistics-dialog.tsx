import { useQuery } from "@tanstack/react-query";
import { Card, Dialog } from "@tulpor/ui-web";
import { groupDigits } from "@tulpor/i18n";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { currentLanguage } from "../../lib/i18n";
import { dayText } from "../../lib/uz-moment";
import { currency } from "../reception/money-text";
import { DOCTOR_KEYS } from "./doctor-keys";
import { barShares } from "./statistics-bars";

function Tile({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <Card className="flex flex-col gap-0.5 p-3">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="text-lg font-semibold tabular-nums" data-testid={testId}>
        {value}
      </span>
    </Card>
  );
}

/** The doctor's last 30 days: appointments, patients, income, patients per day and top diagnoses. */
export function StatisticsDialog({ open, onClose, doctorName, doctorId }: { open: boolean; onClose: () => void; doctorName: string; doctorId: string | null }) {
  const { t } = useTranslation();
  const stats = useQuery({ queryKey: DOCTOR_KEYS.analytics(doctorId), queryFn: () => api.doctor.analytics(doctorId), enabled: open });
  const data = stats.data;
  const number = (n: number) => groupDigits(n, currentLanguage());
  const shares = barShares(data?.daily_patients ?? []);
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !next && onClose()}
      title={t("doctor.stats.title", "{{name}} — statistika (30 kun)", { name: doctorName })}
      widthClass="max-w-3xl"
    >
      {stats.isError ? (
        <p className="text-sm text-red-600">{stats.error.message}</p>
      ) : data === undefined ? (
        <p className="text-sm text-muted-foreground">{t("doctor.loading", "Yuklanmoqda…")}</p>
      ) : (
        <div className="flex flex-col gap-4" data-testid="doctor-statistics">
          <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
            <Tile label={t("doctor.stats.appointments", "Qabullar")} value={number(data.completed_appointments)} testId="stats-appointments" />
            <Tile label={t("doctor.stats.patients", "Bemorlar")} value={number(data.unique_patients)} testId="stats-patients" />
            <Tile label={t("doctor.stats.repeat", "Qaytgan bemor")} value={number(data.repeat_patients)} testId="stats-repeat" />
            <Tile label={t("doctor.stats.perDay", "Kuniga o'rtacha")} value={String(data.avg_per_day)} testId="stats-per-day" />
          </div>
          <Tile label={t("doctor.stats.income", "30 kunlik tushum")} value={currency(data.income_uzs)} testId="stats-income" />
          <div>
            <h4 className="mb-2 text-xs font-semibold uppercase text-muted-foreground">{t("doctor.stats.daily", "Kun bo'yicha bemorlar")}</h4>
            <div className="flex h-32 items-end gap-0.5" data-testid="stats-bars">
              {data.daily_patients.map((day, index) => (
                <div
                  key={day.day}
                  className="flex-1 rounded-t bg-primary/70"
                  style={{ height: `${(shares[index] ?? 0) * 100}%` }}
                  title={`${dayText(day.day)}: ${day.count}`}
                />
              ))}
            </div>
          </div>
          <div>
            <h4 className="mb-1 text-xs font-semibold uppercase text-muted-foreground">{t("doctor.stats.topDiagnoses", "Eng ko'p tashxislar")}</h4>
            {data.top_diagnoses.length === 0 ? (
              <p className="text-sm text-muted-foreground">—</p>
            ) : (
              <ul className="flex flex-col divide-y divide-border text-sm">
                {data.top_diagnoses.map((diagnosis) => (
                  <li key={diagnosis.code} className="flex items-center gap-2 py-1">
                    <span className="w-16 shrink-0 font-mono font-semibold">{diagnosis.code}</span>
                    <span className="min-w-0 flex-1 truncate">{diagnosis.text ?? "—"}</span>
                    <span className="shrink-0 tabular-nums">{diagnosis.count}</span>
                  </li>
                ))}
              </ul>
            )}
          </div>
        </div>
      )}
    </Dialog>
  );
}
