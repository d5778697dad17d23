import { useTranslation } from "react-i18next";
import { FIELD_CLASS, TextField } from "@tulpor/ui-web";
import { BUILD_SETTINGS } from "../../lib/build-settings";
import { ChoiceTiles } from "./choice-tiles";
import {
  CLINIC_LOCALES,
  COUNTRIES,
  isHexColour,
  ORGANIZATION_TYPES,
  STAFF_BUCKETS,
  withClinicName,
  type Choice,
  type OnboardingForm,
} from "./onboarding-form";

export interface StepProps {
  form: OnboardingForm;
  onChange: (form: OnboardingForm) => void;
}


export function ClinicStep({ form, onChange }: StepProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-4">
      <TextField
        label={t("onboarding.clinicName", "Klinika nomi")}
        autoFocus
        placeholder={t("onboarding.clinicNamePlaceholder", "Klinika NUR")}
        value={form.clinicName}
        onChange={(event) => onChange(withClinicName(form, event.target.value))}
      />
      <TextField
        label={t("onboarding.slug", "URL manzil")}
        placeholder={t("onboarding.slugPlaceholder", "klinika-nur")}
        value={form.slug}
        onChange={(event) => onChange({ ...form, slug: event.target.value })}
      />
      <p className="text-xs text-muted-foreground">
        {t("onboarding.slugNote", "Bemoringiz quyidagi manzildan kiradi:")}{" "}
        <span className="font-mono text-foreground" data-testid="patient-address">
          {BUILD_SETTINGS.patientWebUrl}/{form.slug || t("onboarding.slugExample", "sizning-klinika")}
        </span>
      </p>
    </div>
  );
}

/** A label in the reader's language when it names its key, else as written. */
function keyedText(t: (key: string, fallback: string) => string, key: string | undefined, text: string): string {
  return key === undefined ? text : t(key, text);
}

function Select({ label, value, choices, onChange }: { label: string; value: string; choices: readonly Choice[]; onChange: (value: string) => void }) {
  return (
    <label className="flex flex-col gap-1.5 text-sm font-medium">
      {label}
      <select className={FIELD_CLASS} value={value} onChange={(event) => onChange(event.target.value)}>
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </label>
  );
}

export function LocaleStep({ form, onChange }: StepProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-4">
      <Select
        label={t("onboarding.country", "Mamlakat")}
        value={form.country}
        choices={COUNTRIES.map((country) => ({ ...country, label: keyedText(t, country.labelKey, country.label) }))}
        onChange={(country) => onChange({ ...form, country })}
      />
      <Select
        label={t("onboarding.locale", "Asosiy til")}
        value={form.defaultLocale}
        choices={CLINIC_LOCALES}
        onChange={(defaultLocale) => onChange({ ...form, defaultLocale })}
      />
    </div>
  );
}

export function TypeStep({ form, onChange }: StepProps) {
  const { t } = useTranslation();
  return (
    <ChoiceTiles
      tiles={ORGANIZATION_TYPES}
      value={form.organizationType}
      onChange={(organizationType) => onChange({ ...form, organizationType })}
      columns="grid-cols-2 sm:grid-cols-3"
      label={(tile) => keyedText(t, tile.labelKey, tile.label)}
      hint={(tile) => keyedText(t, tile.hintKey, tile.hint ?? "")}
    />
  );
}

export function TeamStep({ form, onChange }: StepProps) {
  const { t } = useTranslation();
  return (
    <ChoiceTiles
      tiles={STAFF_BUCKETS}
      value={form.staffCountBucket}
      onChange={(staffCountBucket) => onChange({ ...form, staffCountBucket })}
      columns="grid-cols-2"
      label={(tile) => t("onboarding.staffBucket", "{{bucket}} xodim", { bucket: tile.value })}
    />
  );
}

export function BrandStep({ form, onChange }: StepProps) {
  const { t } = useTranslation();
  // The preview keeps the last valid colour while the text is being typed.
  const preview = isHexColour(form.primaryColor) ? form.primaryColor : "#2563EB";
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-1.5 text-sm font-medium">
        <span id="onboarding-colour">{t("onboarding.primaryColor", "Asosiy rang")}</span>
        <div className="flex items-center gap-3">
          <input
            type="color"
            aria-labelledby="onboarding-colour"
            className="h-10 w-14 cursor-pointer rounded-md border border-border bg-background p-1"
            value={preview}
            onChange={(event) => onChange({ ...form, primaryColor: event.target.value.toUpperCase() })}
          />
          <input
            aria-labelledby="onboarding-colour"
            className={`${FIELD_CLASS} font-mono`}
            value={form.primaryColor}
            maxLength={7}
            onChange={(event) => onChange({ ...form, primaryColor: event.target.value })}
          />
        </div>
      </div>
      <button type="button" className="h-10 self-start rounded-md px-4 text-sm font-medium text-white" style={{ backgroundColor: preview }}>
        {t("onboarding.previewButton", "Bemorni qabul qilish")}
      </button>
      <p className="text-xs text-muted-foreground">
        {t("onboarding.brandNote", "Logo va boshqa bezaklarni keyinroq Sozlamalar → Klinika bo‘limida sozlaysiz.")}
      </p>
    </div>
  );
}
