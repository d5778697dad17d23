export const PIN_MIN_LENGTH = 4;
export const PIN_MAX_LENGTH = 8;

/** What a PIN field keeps of the typed text: its digits, at most eight. */
export function pinDigits(text: string): string {
  return text.replace(/\D/g, "").slice(0, PIN_MAX_LENGTH);
}

export function isPinComplete(pin: string): boolean {
  return pin.length >= PIN_MIN_LENGTH;
}
