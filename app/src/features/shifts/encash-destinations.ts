import type { EncashDestination } from "@tulpor/api-client";

/**
 * Where encashed cash goes: the codes the server stores, with their Uzbek labels, looked up as
 * cashier.encashTo.<code> so the dialog names each in the reader's language.
 */
const ENCASH_DESTINATION_LABELS: Readonly<Record<EncashDestination, string>> = {
  Bank: "Bank",
  Seyf: "Seyf",
  Inkassator: "Inkassator",
  Boshqa: "Boshqa",
};

export const ENCASH_DESTINATIONS = Object.keys(ENCASH_DESTINATION_LABELS) as EncashDestination[];

/** Cash moved from the drawer into the clinic's own safe. */
export const SAFE_DESTINATION: EncashDestination = "Seyf";

export function encashDestinationLabel(code: EncashDestination, t: (key: string, fallback: string) => string): string {
  return t(`cashier.encashTo.${code}`, ENCASH_DESTINATION_LABELS[code]);
}
