import type { ReferralSource } from "@tulpor/schemas";

/** How a patient found the clinic, as offered when registering one. */
export const REFERRAL_OPTIONS: readonly { value: ReferralSource; label: string }[] = [
  { value: "instagram", label: "Instagram" },
  { value: "telegram", label: "Telegram" },
  { value: "facebook", label: "Facebook" },
  { value: "tiktok", label: "TikTok" },
  { value: "youtube", label: "YouTube" },
  { value: "google", label: "Google" },
  { value: "billboard", label: "Reklama" },
  { value: "word_of_mouth", label: "Tanishlar" },
  { value: "doctor", label: "Shifokor tavsiyasi" },
  { value: "returning", label: "Qayta murojaat" },
  { value: "other", label: "Boshqa" },
];

/** Sources that name someone, so the note field asks who. */
export const SOURCES_WITH_NOTE: ReadonlySet<ReferralSource> = new Set(["doctor", "other", "word_of_mouth"]);
