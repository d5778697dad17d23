import type { QueryClient } from "@tanstack/react-query";

/**
 * Cache keys of the shift desk reads. Each read starts with its family ("shifts", "cashier",
 * "journal"), so a change refreshes a whole family at once.
 */
export const SHIFT_KEYS = {
  /** The reception register's open shift (the desk reads it under this key too). */
  active: ["shifts", "active"] as const,
  /** A register's open shift; the reception register's key is `active`. */
  activeOf: (register: string) => (register === "reception" ? (["shifts", "active"] as const) : (["shifts", "active", register] as const)),
  expectedCash: (shiftId: string) => ["shifts", "expected-cash", shiftId] as const,
  list: (from: string, to: string) => ["shifts", "list", from, to] as const,
  schedulesForDate: ["shift-schedules", "for-date"] as const,
  operators: ["shift-operators", "list"] as const,
};

export const CASHIER_KEYS = {
  kpis: (register: string | null) => ["cashier", "kpis", register] as const,
  cashOnHand: (register: string) => ["cashier", "cash-on-hand", register] as const,
  cashOnHandEntries: (register: string) => ["cashier", "cash-on-hand-entries", register] as const,
  safeBalance: (register: string) => ["cashier", "safe-balance", register] as const,
  safeEntries: (register: string) => ["cashier", "safe-entries", register] as const,
};

/** After a shift opens or closes: the shift, cashier and journal reads. */
export async function refreshAfterShiftChange(queryClient: QueryClient): Promise<void> {
  await Promise.all(
    ["shifts", "cashier", "journal"].map((family) => queryClient.invalidateQueries({ queryKey: [family] })),
  );
}

/** After money moved: every cashier read, and the journal when asked. */
export async function refreshCashierReads(queryClient: QueryClient, withJournal = false): Promise<void> {
  const families = withJournal ? ["cashier", "journal"] : ["cashier"];
  await Promise.all(families.map((family) => queryClient.invalidateQueries({ queryKey: [family] })));
}
