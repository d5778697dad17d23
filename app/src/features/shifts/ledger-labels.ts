/** Drawer ledger entry types (cash not yet in the safe). */
export const DRAWER_ENTRY_LABELS: Readonly<Record<string, string>> = {
  cash_payment: "Naqd to'lov",
  cash_refund: "Vozvrat",
  encashment: "Seyfga o'tkazildi",
  cash_adjustment: "Tuzatish",
  cash_expense: "Rasxot",
};

/** Safe ledger entry types. */
export const SAFE_ENTRY_LABELS: Readonly<Record<string, string>> = {
  encashment: "Inkasatsiya",
  manual_deposit: "Qo'lda qo'shildi",
  safe_refund: "Vozvrat (seyfdan)",
  safe_expense: "Rasxot (seyfdan)",
  safe_adjustment: "Tuzatish (seyfdan)",
  safe_payroll: "Maosh (seyfdan)",
};

export function entryLabel(labels: Readonly<Record<string, string>>, refType: string): string {
  return labels[refType] ?? refType;
}

/** Shift states as the history shows them; another code is shown as it is. */
export const SHIFT_STATUS_LABELS: Readonly<Record<string, string>> = {
  open: "Ochiq",
  closed: "Yopilgan",
  reconciled: "Tasdiqlangan",
};

/** The roles that may edit and remove manual safe deposits. */
export const SAFE_ADMIN_ROLES: readonly string[] = ["clinic_admin", "clinic_owner", "super_admin"];
