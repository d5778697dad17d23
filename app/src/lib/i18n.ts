import { initI18n, isLocale } from "@tulpor/i18n";
import i18next from "i18next";
import { initReactI18next } from "react-i18next";

/** The interface's translation instance; start-up registers the languages on it. */
export const i18n = i18next.createInstance();

/** Where this browser keeps the language last chosen (beside the theme's "tulpor-theme"). */
export const LANGUAGE_STORAGE_KEY = "tulpor-language";

/** The language the page is shown in now: the clinic API and the sign-in service answer in it. */
export function currentLanguage(): string {
  return i18n.language || "uz-Latn";
}

/** The stored choice when it is an offered language; storage that cannot be read counts as none. */
export function storedLanguage(storage: Pick<Storage, "getItem"> | undefined): string | null {
  try {
    const code = storage?.getItem(LANGUAGE_STORAGE_KEY) ?? null;
    return code !== null && isLocale(code) ? code : null;
  } catch {
    return null;
  }
}

function browserStorage(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

/**
 * Registers the languages and starts in the one this browser chose last, so the first page and
 * the first request after a reload are already in it; every later choice is kept.
 */
export function setupLanguages(storage: Storage | undefined = browserStorage()): void {
  initI18n(i18n, initReactI18next);
  // The document's language follows, so the browser reads and hyphenates the page in it.
  i18n.on("languageChanged", (language) => {
    if (typeof document !== "undefined") document.documentElement.lang = language;
    try {
      if (isLocale(language)) storage?.setItem(LANGUAGE_STORAGE_KEY, language);
    } catch {
      // Full or disabled storage: the choice holds until the page is left.
    }
  });
  const stored = storedLanguage(storage);
  if (stored) void i18n.changeLanguage(stored);
}
