/** The side-menu footer's role labels; a role without one shows its code. */
const SIDEBAR_ROLE_LABELS: Readonly<Record<string, string>> = {
  clinic_owner: "Klinika egasi",
  clinic_admin: "Administrator",
  doctor: "Shifokor",
  nurse: "Hamshira",
  receptionist: "Qabulxona",
  cashier: "Kassir",
  lab_technician: "Laborant",
  pharmacist: "Farmatsevt",
  staff: "Xodim",
  super_admin: "Super admin",
};

type Translate = (key: string, fallback: string) => string;

export function sidebarRoleLabel(role: string, t: Translate): string {
  const label = SIDEBAR_ROLE_LABELS[role];
  return label === undefined ? role : t(`nav.role.${role}`, label);
}

/** Staff roles as lists of people show them (translation group "staff.roles"). */
const STAFF_ROLE_LABELS: Readonly<Record<string, string>> = {
  doctor: "Shifokor",
  nurse: "Hamshira",
  receptionist: "Qabulxona",
  cashier: "Kassir",
  lab_technician: "Laborant",
  pharmacist: "Dorixonachi",
  radiologist: "Radiolog",
  clinic_admin: "Administrator",
  clinic_owner: "Egasi",
  staff: "Xodim",
};

/** A staff role's label; a role without one shows its code. */
export function staffRoleLabel(role: string, t: Translate): string {
  const label = Object.hasOwn(STAFF_ROLE_LABELS, role) ? STAFF_ROLE_LABELS[role] : undefined;
  return label === undefined ? role : t(`staff.roles.${role}`, label);
}
