import type { ReferralKind, ReferralRow } from "@tulpor/api-client";

/** What the referral sends the patient to: the examination, else the lab test, else the service, else the kind. */
export function referralTarget(row: ReferralRow): string {
  return row.diagnostic?.name ?? row.lab?.name ?? row.service?.name ?? row.referral_kind;
}

export type ReferralMark = "examination" | "laboratory" | "bed" | "stethoscope";

/** The mark shown for a kind of referral. */
export function referralMark(kind: ReferralKind): ReferralMark {
  switch (kind) {
    case "diagnostic":
      return "examination";
    case "lab":
      return "laboratory";
    case "inpatient":
      return "bed";
    case "service":
    case "other":
      return "stethoscope";
  }
}
