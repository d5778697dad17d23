/** Session storage key: the moment (ms since the epoch, as text) until which revenue is shown. */
export const REVEAL_KEY = "cashier_revenue_revealed_until";
export const REVEAL_MS = 5 * 60 * 1000;

/** The moment the figures stay revealed until, or 0 when they are masked. */
export function revealedUntil(): number {
  try {
    const until = Number(sessionStorage.getItem(REVEAL_KEY));
    return Number.isFinite(until) ? until : 0;
  } catch {
    return 0;
  }
}

export function reveal(now: number): number {
  const until = now + REVEAL_MS;
  try {
    sessionStorage.setItem(REVEAL_KEY, String(until));
  } catch {
    // Revealed for this page only.
  }
  return until;
}

export function conceal(): void {
  try {
    sessionStorage.removeItem(REVEAL_KEY);
  } catch {
    // Nothing was kept.
  }
}
