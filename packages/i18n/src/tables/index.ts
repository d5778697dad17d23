import type { Locale, TranslationTable, TranslationTree } from "../locales";
import { en } from "./en";
import { kk } from "./kk";
import { ky } from "./ky";
import { ru } from "./ru";
import { tg } from "./tg";
import { uzCyrl } from "./uz-cyrl";
import { uzLatn } from "./uz-latn";
import { cashierAreaEn } from "./en-cashier";
import { cashierAreaKk } from "./kk-cashier";
import { cashierAreaKy } from "./ky-cashier";
import { cashierAreaRu } from "./ru-cashier";
import { cashierAreaTg } from "./tg-cashier";
import { cashierAreaUzLatn } from "./uz-latn-cashier";

/** A locale's table with the cash desk page's and reports' texts added to its "cashier" group. */
function withCashierArea(table: TranslationTable, area: TranslationTree): TranslationTable {
  return { ...table, cashier: { ...table.cashier, ...area } };
}

/**
 * One table per locale. Uzbek (Latin) is the source and every offered locale holds each of its
 * keys; Uzbek (Cyrillic) is written from it by `uzbekToCyrillic`; English is the fallback.
 */
export const TRANSLATIONS: Record<Locale, TranslationTable> = {
  "uz-Latn": withCashierArea(uzLatn, cashierAreaUzLatn),
  "uz-Cyrl": uzCyrl,
  ru: withCashierArea(ru, cashierAreaRu),
  kk: withCashierArea(kk, cashierAreaKk),
  ky: withCashierArea(ky, cashierAreaKy),
  tg: withCashierArea(tg, cashierAreaTg),
  en: withCashierArea(en, cashierAreaEn),
};
