import type { Doctor } from "@tulpor/api-client";
import { staffRoleLabel } from "../../lib/role-labels";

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

/** A position's label; an unknown position shows its code. */
export function positionLabel(position: string): string {
  return POSITION_LABELS_UZ[position] ?? position;
}

/**
 * The line under a doctor's name in the picker: specialization, else position, else the role's
 * label in the page's language (an unknown role shows its code).
 */
export function doctorTileCaption(doctor: Doctor, t: (key: string, fallback: string) => string): string {
  if (doctor.specialization) return doctor.specialization;
  if (doctor.position) return positionLabel(doctor.position);
  return staffRoleLabel(doctor.role, t);
}

/** The chosen doctor's description in the cart: specialization, else position, else "Shifokor". */
export function chosenDoctorCaption(doctor: Doctor): string {
  if (doctor.specialization) return doctor.specialization;
  if (doctor.position) return positionLabel(doctor.position);
  return "Shifokor";
}
