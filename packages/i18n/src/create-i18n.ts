import i18next, { type i18n, type Module, type Resource } from "i18next";
import { DEFAULT_LOCALE, FALLBACK_LOCALE, LOCALES } from "./locales";
import { TRANSLATIONS } from "./tables";

// Each instance gets its own copy: i18next writes added texts into the objects it was given, and
// those of one instance must not reach the shared tables (or another instance).
function resources(): Resource {
  const result: Resource = {};
  for (const locale of LOCALES) result[locale] = { translation: structuredClone(TRANSLATIONS[locale]) };
  return result;
}

/**
 * Registers the seven locales on `instance` and initialises it synchronously.
 * Lookup order: current language → "en" → the default text given at the call → the key itself.
 * Interpolated values are not escaped (React escapes what it renders).
 */
export function initI18n(instance: i18n, ...modules: Module[]): i18n {
  for (const module of modules) instance.use(module);
  void instance.init({
    resources: resources(),
    lng: DEFAULT_LOCALE,
    fallbackLng: FALLBACK_LOCALE,
    supportedLngs: [...LOCALES],
    nonExplicitSupportedLngs: false,
    load: "currentOnly",
    initAsync: false,
    returnNull: false,
    returnEmptyString: false,
    interpolation: { escapeValue: false },
  });
  return instance;
}

/** A fresh, initialised instance (tests and tools); the interface initialises its own. */
export function createI18n(...modules: Module[]): i18n {
  return initI18n(i18next.createInstance(), ...modules);
}
