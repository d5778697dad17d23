import { VITAL_LABEL, type VitalKind, type VitalLevel } from "@tulpor/schemas";
import type { TFunction } from "i18next";
import type { VitalField } from "./vitals-draft";

/** Styles of the three levels: green border, amber on light amber, red on light red with red text. */
export const VITAL_LEVEL_CLASS: Readonly<Record<VitalLevel, string>> = {
  normal: "border-emerald-500",
  warning: "border-amber-500 bg-amber-50 dark:bg-amber-950",
  critical: "border-red-600 bg-red-50 text-red-700 dark:bg-red-950 dark:text-red-300",
};

/** The short captions of the inputs, in screen order. */
export function vitalInputLabel(t: TFunction, field: VitalField): string {
  switch (field) {
    case "temperature_c":
      return t("doctor.vitals.input.temperature", "T°C");
    case "pulse_bpm":
      return t("doctor.vitals.input.pulse", "Puls");
    case "systolic_mmhg":
      return t("doctor.vitals.input.systolic", "Sist.");
    case "diastolic_mmhg":
      return t("doctor.vitals.input.diastolic", "Diast.");
    case "oxygen_saturation":
      return t("doctor.vitals.input.saturation", "SpO₂");
    case "weight_kg":
      return t("doctor.vitals.input.weight", "Vazn");
    case "height_cm":
      return t("doctor.vitals.input.height", "Bo‘y");
  }
}

/** The caption of a classified kind in the reader's language (the shared rules name it in Uzbek). */
export function vitalKindLabel(t: TFunction, kind: VitalKind): string {
  return t(`doctor.vitals.kind.${kind}`, VITAL_LABEL[kind]);
}

/** A body-mass category in the reader's language; the shared rules name it in Uzbek. */
export function bmiCategoryLabel(t: TFunction, category: string): string {
  const key = category
    .normalize("NFKD")
    .toLowerCase()
    .replace(/[^a-z]+/g, "_")
    .replace(/^_|_$/g, "");
  return t(`doctor.vitals.bmiCategory.${key}`, category);
}
