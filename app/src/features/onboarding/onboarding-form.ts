import { LOCALE_NAMES, LOCALES } from "@tulpor/i18n";
import { slugify } from "@tulpor/utils";

/** What the wizard sends to POST /api/v1/auth/onboarding. */
export interface OnboardingForm {
  clinicName: string;
  slug: string;
  country: string;
  timezone: string;
  defaultLocale: string;
  organizationType: string;
  staffCountBucket: string;
  primaryColor: string;
}

export const DEFAULT_ONBOARDING_FORM: OnboardingForm = {
  clinicName: "",
  slug: "",
  country: "UZ",
  timezone: "Asia/Tashkent",
  defaultLocale: "uz-Latn",
  organizationType: "clinic",
  staffCountBucket: "1-3",
  primaryColor: "#2563EB",
};

export interface Choice {
  value: string;
  /** The translation key of the label, for a label written in Uzbek here. */
  labelKey?: string;
  label: string;
}

export const COUNTRIES: readonly Choice[] = [
  { value: "UZ", labelKey: "onboarding.countries.UZ", label: "O'zbekiston" },
  { value: "KZ", labelKey: "onboarding.countries.KZ", label: "Qozog'iston" },
  { value: "KG", labelKey: "onboarding.countries.KG", label: "Qirg'iziston" },
  { value: "TJ", labelKey: "onboarding.countries.TJ", label: "Tojikiston" },
  { value: "RU", labelKey: "onboarding.countries.RU", label: "Rossiya" },
];

/** The languages a clinic may start in, each named in itself. */
export const CLINIC_LOCALES: readonly Choice[] = LOCALES.map((locale) => ({ value: locale, label: LOCALE_NAMES[locale] }));

export interface Tile extends Choice {
  hintKey?: string;
  hint?: string;
}

export const ORGANIZATION_TYPES: readonly Tile[] = [
  { value: "clinic", labelKey: "onboarding.types.clinic.label", label: "Klinika", hintKey: "onboarding.types.clinic.hint", hint: "Umumiy poliklinika" },
  { value: "hospital", labelKey: "onboarding.types.hospital.label", label: "Kasalxona", hintKey: "onboarding.types.hospital.hint", hint: "Statsionar bilan" },
  { value: "diagnostic_center", labelKey: "onboarding.types.diagnostic_center.label", label: "Diagnostika", hintKey: "onboarding.types.diagnostic_center.hint", hint: "USG, MRI, KT" },
  { value: "dental", labelKey: "onboarding.types.dental.label", label: "Stomatologiya", hintKey: "onboarding.types.dental.hint", hint: "Tish davolash" },
  { value: "laboratory", labelKey: "onboarding.types.laboratory.label", label: "Laboratoriya", hintKey: "onboarding.types.laboratory.hint", hint: "Analizlar" },
  { value: "pharmacy", labelKey: "onboarding.types.pharmacy.label", label: "Dorixona", hintKey: "onboarding.types.pharmacy.hint", hint: "POS + ombor" },
];

export const STAFF_BUCKETS: readonly Tile[] = ["1-3", "4-10", "11-50", "50+"].map((bucket) => ({
  value: bucket,
  label: bucket,
}));

export const STEP_COUNT = 5;

/** Step 1 lets the user on once the name has 2 characters after trimming and the slug 3. */
export function canLeaveClinicStep(form: Pick<OnboardingForm, "clinicName" | "slug">): boolean {
  return form.clinicName.trim().length >= 2 && form.slug.length >= 3;
}

/** A new name always brings its own slug, replacing one edited by hand. */
export function withClinicName(form: OnboardingForm, clinicName: string): OnboardingForm {
  return { ...form, clinicName, slug: slugify(clinicName) };
}

/** "#RRGGBB": what the colour picker gives and the server accepts. */
export function isHexColour(value: string): boolean {
  return /^#[0-9A-Fa-f]{6}$/.test(value);
}
