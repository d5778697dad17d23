import { z } from "zod";
import "../zod-config";
import { noteText } from "./text-limits";

export const LocaleEnum = z.enum(["uz-Latn", "uz-Cyrl", "ru", "kk", "ky", "tg", "en"]);
export type Locale = z.infer<typeof LocaleEnum>;

/** Names and descriptions of catalog entities: any subset of the locales, {} included. */
export const I18nTextSchema = z.partialRecord(LocaleEnum, noteText("document"));
export type I18nText = z.infer<typeof I18nTextSchema>;

export const GenderEnum = z.enum(["male", "female", "other", "unknown"]);
export type Gender = z.infer<typeof GenderEnum>;

export const ReferralSourceEnum = z.enum([
  "instagram",
  "telegram",
  "facebook",
  "tiktok",
  "youtube",
  "google",
  "billboard",
  "word_of_mouth",
  "doctor",
  "returning",
  "other",
]);
export type ReferralSource = z.infer<typeof ReferralSourceEnum>;

export const AppointmentStatusEnum = z.enum([
  "scheduled",
  "checked_in",
  "in_progress",
  "completed",
  "canceled",
  "no_show",
]);
export type AppointmentStatus = z.infer<typeof AppointmentStatusEnum>;

export const PaymentMethodEnum = z.enum([
  "cash",
  "card",
  "transfer",
  "insurance",
  "click",
  "payme",
  "uzum",
  "kaspi",
  "humo",
  "uzcard",
  "stripe",
]);
export type PaymentMethod = z.infer<typeof PaymentMethodEnum>;

export const ReferralKindEnum = z.enum(["diagnostic", "lab", "service", "inpatient", "other"]);
export type ReferralKind = z.infer<typeof ReferralKindEnum>;
export const ReferralUrgencyEnum = z.enum(["routine", "urgent", "stat"]);
export type ReferralUrgency = z.infer<typeof ReferralUrgencyEnum>;
export const ReferralStatusEnum = z.enum(["pending", "received", "billed", "completed", "canceled"]);
export type ReferralStatus = z.infer<typeof ReferralStatusEnum>;

export const PrescriptionStatusEnum = z.enum([
  "issued",
  "partially_dispensed",
  "dispensed",
  "canceled",
  "expired",
]);
export type PrescriptionStatus = z.infer<typeof PrescriptionStatusEnum>;

/** Interface labels of the enums, as the desks show them. */
export const GENDER_LABELS: Partial<Record<Gender, string>> = { male: "Erkak", female: "Ayol" };
export const REFERRAL_SOURCE_LABELS: Record<ReferralSource, string> = {
  instagram: "Instagram",
  telegram: "Telegram",
  facebook: "Facebook",
  tiktok: "TikTok",
  youtube: "YouTube",
  google: "Google",
  billboard: "Reklama",
  word_of_mouth: "Tanishlar",
  doctor: "Shifokor tavsiyasi",
  returning: "Qayta murojaat",
  other: "Boshqa",
};
export const PAYMENT_METHOD_LABELS: Partial<Record<PaymentMethod, string>> = {
  cash: "Naqd",
  card: "Karta",
  transfer: "O'tkazma",
  insurance: "Sug‘urta",
  click: "Click",
  payme: "Payme",
  uzum: "Uzum",
  kaspi: "Kaspi",
  humo: "Humo",
  uzcard: "Uzcard",
};
export const REFERRAL_URGENCY_LABELS: Record<ReferralUrgency, string> = {
  routine: "Oddiy",
  urgent: "Shoshilinch",
  stat: "CITO",
};
