const YEAR_MS = 365.25 * 24 * 60 * 60 * 1000;

/** Whole years since the date of birth; null without a readable date (or one in the future). */
export function ageYears(dob: string | null | undefined, now: Date): number | null {
  if (!dob) return null;
  const born = Date.parse(dob);
  if (Number.isNaN(born)) return null;
  const years = Math.floor((now.getTime() - born) / YEAR_MS);
  return years >= 0 ? years : null;
}

export type GenderKey = "male" | "female" | null;

export function genderKey(gender: string | null | undefined): GenderKey {
  return gender === "male" || gender === "female" ? gender : null;
}
