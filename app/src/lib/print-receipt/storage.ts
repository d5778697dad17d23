/**
 * Local storage of the web view, with storage errors (disabled or full storage) ignored: a read
 * gives null and a write or removal does nothing, so the callers fall back to their defaults.
 */
export function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // The value applies to this call only.
  }
}

export function removeStored(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Nothing stored can be removed either.
  }
}
