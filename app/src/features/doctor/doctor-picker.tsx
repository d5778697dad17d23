import type { Doctor } from "@tulpor/api-client";
import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";

/** The first letter of a name, upper-cased; "S" for a name that is empty. */
export function initialOf(name: string): string {
  const first = name.trim().charAt(0);
  return first === "" ? "S" : first.toLocaleUpperCase();
}

/** The doctor picker of a member who may open any doctor's workspace. */
export function DoctorPicker({ doctors, pending, onChoose }: { doctors: readonly Doctor[]; pending: boolean; onChoose: (doctor: Doctor) => void }) {
  const { t } = useTranslation();
  return (
    <section className="mx-auto flex max-w-4xl flex-col gap-4 p-4 lg:p-6" data-testid="doctor-picker">
      <header>
        <h1 className="text-2xl font-semibold">{t("nav.doctor", "Shifokor oynasi")}</h1>
        <p className="text-sm text-muted-foreground">{t("doctor.picker.hint", "Davom etish uchun o'z ismingizni tanlang")}</p>
      </header>
      {pending ? (
        <p className="text-sm text-muted-foreground">{t("doctor.loading", "Yuklanmoqda…")}</p>
      ) : doctors.length === 0 ? (
        <EmptyState title={t("doctor.picker.none", "Shifokorlar topilmadi")} hint={t("doctor.picker.noneHint", "Avval xodimlar ro'yxatiga shifokor qo'shing.")} />
      ) : (
        <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
          {doctors.map((doctor) => (
            <button key={doctor.id} type="button" className="text-left" data-testid="doctor-picker-card" onClick={() => onChoose(doctor)}>
              <Card className="flex items-center gap-3 p-4 hover:border-primary">
                <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-primary/10 font-semibold text-primary">{initialOf(doctor.full_name)}</span>
                <span className="flex min-w-0 flex-col">
                  <span className="truncate font-medium">{doctor.full_name}</span>
                  {doctor.phone && <span className="text-xs text-muted-foreground">{doctor.phone}</span>}
                </span>
              </Card>
            </button>
          ))}
        </div>
      )}
    </section>
  );
}
