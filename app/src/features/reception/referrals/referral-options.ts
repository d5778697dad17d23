import type { ReferralSource } from "@tulpor/schemas";

/** How a patient found the clinic, as offered when registering one. */
/** Names of trade (Instagram…) are the same in every language; the others have a key. */
export const REFERRAL_OPTIONS: readonly { value: ReferralSource; labelKey?: string; label: string }[] = [
  { value: "instagram", label: "Instagram" },
  { value: "telegram", label: "Telegram" },
  { value: "facebook", label: "Facebook" },
  { value: "tiktok", label: "TikTok" },
  { value: "youtube", label: "YouTube" },
  { value: "google", label: "Google" },
  { value: "billboard", labelKey: "reception.desk.source.billboard", label: "Reklama" },
  { value: "word_of_mouth", labelKey: "reception.desk.source.word_of_mouth", label: "Tanishlar" },
  { value: "doctor", labelKey: "reception.desk.source.doctor", label: "Shifokor tavsiyasi" },
  { value: "returning", labelKey: "reception.desk.source.returning", label: "Qayta murojaat" },
  { value: "other", labelKey: "reception.desk.source.other", label: "Boshqa" },
];

/** Sources that name someone, so the note field asks who. */
export const SOURCES_WITH_NOTE: ReadonlySet<ReferralSource> = new Set(["doctor", "other", "word_of_mouth"]);
