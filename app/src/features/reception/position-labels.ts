import type { Doctor } from "@tulpor/api-client";
import { staffRoleLabel } from "../../lib/role-labels";

type Translate = (key: string, fallback: string) => string;

/** Each position's Uzbek label; the page shows it in its language (key reception.desk.position.<code>). */
export const POSITION_LABELS_UZ: Readonly<Record<string, string>> = {
  doctor: "Shifokor",
  nurse: "Hamshira",
  administrator: "Administrator",
  pharmacist: "Dorixonachi",
  lab_tech: "Lab xodimi",
  manager: "Menejer",
  cleaner: "Farrosh",
  clinic_admin: "Administrator",
  clinic_owner: "Klinika egasi",
};

/** A position's label in the page's language; an unknown position shows its code. */
export function positionLabel(position: string, t: Translate): string {
  const label = Object.hasOwn(POSITION_LABELS_UZ, position) ? POSITION_LABELS_UZ[position] : undefined;
  return label === undefined ? position : t(`reception.desk.position.${position}`, label);
}

/**
 * The line under a doctor's name in the picker: specialization, else position, else the role's
 * label in the page's language (an unknown role shows its code).
 */
export function doctorTileCaption(doctor: Doctor, t: Translate): string {
  if (doctor.specialization) return doctor.specialization;
  if (doctor.position) return positionLabel(doctor.position, t);
  return staffRoleLabel(doctor.role, t);
}

/** The chosen doctor's description in the cart: specialization, else position, else "Shifokor". */
export function chosenDoctorCaption(doctor: Doctor, t: Translate): string {
  if (doctor.specialization) return doctor.specialization;
  if (doctor.position) return positionLabel(doctor.position, t);
  return t("reception.desk.position.doctor", "Shifokor");
}
