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
  label: string;
}

export const COUNTRIES: readonly Choice[] = [
  { value: "UZ", label: "O'zbekiston" },
  { value: "KZ", label: "Qozog'iston" },
  { value: "KG", label: "Qirg'iziston" },
  { value: "TJ", label: "Tojikiston" },
  { value: "RU", label: "Rossiya" },
];

export const CLINIC_LOCALES: readonly Choice[] = [
  { value: "uz-Latn", label: "O'zbekcha (lotin)" },
  { value: "uz-Cyrl", label: "Ўзбекча (кирилл)" },
  { value: "ru", label: "Русский" },
  { value: "kk", label: "Қазақша" },
  { value: "ky", label: "Кыргызча" },
  { value: "tg", label: "Тоҷикӣ" },
  { value: "en", label: "English" },
];

export interface Tile extends Choice {
  hint?: string;
}

export const ORGANIZATION_TYPES: readonly Tile[] = [
  { value: "clinic", label: "Klinika", hint: "Umumiy poliklinika" },
  { value: "hospital", label: "Kasalxona", hint: "Statsionar bilan" },
  { value: "diagnostic_center", label: "Diagnostika", hint: "USG, MRI, KT" },
  { value: "dental", label: "Stomatologiya", hint: "Tish davolash" },
  { value: "laboratory", label: "Laboratoriya", hint: "Analizlar" },
  { value: "pharmacy", label: "Dorixona", hint: "POS + ombor" },
];

export const STAFF_BUCKETS: readonly Tile[] = ["1-3", "4-10", "11-50", "50+"].map((bucket) => ({
  value: bucket,
  label: `${bucket} xodim`,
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
