import { i18n } from "../i18n";

/**
 * The language of everything printed for the patient. Printouts keep it whatever language the
 * screen is in: a receptionist working in Russian still hands out the clinic's Uzbek receipt.
 */
export const RECEIPT_LANGUAGE = "uz-Latn";

/** A translated text in the receipt language, for the few printed words that come from the tables. */
export function receiptText(key: string, fallback: string): string {
  return i18n.getFixedT(RECEIPT_LANGUAGE)(key, fallback);
}
