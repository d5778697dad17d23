import { cn, FIELD_CLASS, TextField } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { MAX_AGE, readAge, type WalkInGender, type WalkInPatient } from "./walk-in";

export interface WalkInPatientFieldsProps {
  patient: WalkInPatient;
  onChange: (patient: WalkInPatient) => void;
}

/** Step "Bemor": the new patient's names, phone, age and sex. */
export function WalkInPatientFields({ patient, onChange }: WalkInPatientFieldsProps) {
  const { t } = useTranslation();
  const set = (field: keyof WalkInPatient) => (event: { target: { value: string } }) => onChange({ ...patient, [field]: event.target.value });
  const age = readAge(patient.age);
  return (
    <div className="grid gap-3 sm:grid-cols-2">
      <TextField label={t("queue.walkIn.lastName", "Familiya *")} placeholder="Aliyev" value={patient.lastName} onChange={set("lastName")} autoComplete="off" />
      <TextField label={t("queue.walkIn.firstName", "Ism *")} placeholder="Sardor" value={patient.firstName} onChange={set("firstName")} autoComplete="off" />
      <TextField label={t("queue.walkIn.phone", "Telefon")} placeholder="+998 90 123 45 67" type="tel" value={patient.phone} onChange={set("phone")} autoComplete="off" />
      <div className="flex flex-col gap-1">
        <TextField
          label={t("queue.walkIn.age", "Yosh")}
          placeholder="35"
          inputMode="numeric"
          min={0}
          max={MAX_AGE}
          value={patient.age}
          onChange={set("age")}
          aria-invalid={"invalid" in age}
          className={cn("invalid" in age && "border-red-600")}
        />
        {"invalid" in age && (
          <p className="text-xs text-red-600" role="alert">
            {t("queue.walkIn.ageError", "Yosh 0 dan 120 gacha butun son bo‘lishi kerak")}
          </p>
        )}
      </div>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("queue.walkIn.gender", "Jins")}
        <select className={FIELD_CLASS} value={patient.gender} onChange={(event) => onChange({ ...patient, gender: event.target.value as WalkInGender })}>
          <option value="male">{t("queue.walkIn.male", "Erkak")}</option>
          <option value="female">{t("queue.walkIn.female", "Ayol")}</option>
        </select>
      </label>
    </div>
  );
}
