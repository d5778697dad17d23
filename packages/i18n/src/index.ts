export { createI18n, initI18n } from "./create-i18n";
export {
  DEFAULT_LOCALE,
  FALLBACK_LOCALE,
  LOCALES,
  TRANSLATION_GROUPS,
  type Locale,
  type TranslationGroup,
  type TranslationTable,
  type TranslationTree,
} from "./locales";
export { TRANSLATIONS } from "./tables";
