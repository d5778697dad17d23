type Translate = (key: string, fallback: string) => string;

/** Drawer ledger entry types (cash not yet in the safe), looked up as cashier.ledgerKind.drawer.<type>. */
export const DRAWER_ENTRY_LABELS: Readonly<Record<string, string>> = {
  cash_payment: "Naqd to'lov",
  cash_refund: "Vozvrat",
  encashment: "Seyfga o'tkazildi",
  cash_adjustment: "Tuzatish",
  cash_expense: "Rasxot",
};

/** Safe ledger entry types, looked up as cashier.ledgerKind.safe.<type>. */
export const SAFE_ENTRY_LABELS: Readonly<Record<string, string>> = {
  encashment: "Inkasatsiya",
  manual_deposit: "Qo'lda qo'shildi",
  safe_refund: "Vozvrat (seyfdan)",
  safe_expense: "Rasxot (seyfdan)",
  safe_adjustment: "Tuzatish (seyfdan)",
  safe_payroll: "Maosh (seyfdan)",
};

export type LedgerBook = "drawer" | "safe";

const LABELS: Readonly<Record<LedgerBook, Readonly<Record<string, string>>>> = { drawer: DRAWER_ENTRY_LABELS, safe: SAFE_ENTRY_LABELS };

/** An entry type's label in the reader's language; an unknown type shows its code. */
export function entryLabel(book: LedgerBook, refType: string, t: Translate): string {
  const label = Object.hasOwn(LABELS[book], refType) ? LABELS[book][refType] : undefined;
  return label === undefined ? refType : t(`cashier.ledgerKind.${book}.${refType}`, label);
}

/** Shift states as the history shows them (cashier.shiftStatus.<state>); another code is shown as it is. */
export const SHIFT_STATUS_LABELS: Readonly<Record<string, string>> = {
  open: "Ochiq",
  closed: "Yopilgan",
  reconciled: "Tasdiqlangan",
};

export function shiftStatusLabel(status: string, t: Translate): string {
  const label = Object.hasOwn(SHIFT_STATUS_LABELS, status) ? SHIFT_STATUS_LABELS[status] : undefined;
  return label === undefined ? status : t(`cashier.shiftStatus.${status}`, label);
}

/** Roles of the staff a shift report lists (cashier.reportRole.<role>); another shows its code. */
export const REPORT_ROLE_LABELS: Readonly<Record<string, string>> = {
  doctor: "Shifokor",
  nurse: "Hamshira",
  reception: "Qabulxona",
  cashier: "Kassir",
  lab: "Laborant",
};

export function reportRoleLabel(role: string, t: Translate): string {
  const label = Object.hasOwn(REPORT_ROLE_LABELS, role) ? REPORT_ROLE_LABELS[role] : undefined;
  return label === undefined ? role : t(`cashier.reportRole.${role}`, label);
}

/** The roles that may edit and remove manual safe deposits. */
export const SAFE_ADMIN_ROLES: readonly string[] = ["clinic_admin", "clinic_owner", "super_admin"];
