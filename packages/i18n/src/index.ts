export { createI18n, initI18n } from "./create-i18n";
export {
  DEFAULT_LOCALE,
  FALLBACK_LOCALE,
  isLocale,
  LOCALE_NAMES,
  LOCALES,
  TRANSLATION_GROUPS,
  type Locale,
  type TranslationGroup,
  type TranslationTable,
  type TranslationTree,
} from "./locales";
export { TRANSLATIONS } from "./tables";
export { SHARED_LATIN_TERMS, uzbekToCyrillic } from "./uzbek-cyrillic";
export { looksUzbekLatin } from "./uzbek-text";
export { groupDigits, longDayText, MONEY_UNITS, moneyText, moneyUnit } from "./formats";
