import { initI18n } from "@tulpor/i18n";
import i18next from "i18next";
import { initReactI18next } from "react-i18next";

/** The interface's translation instance; start-up registers the languages on it. */
export const i18n = i18next.createInstance();

/** The language the page is shown in now: the clinic API and the sign-in service answer in it. */
export function currentLanguage(): string {
  return i18n.language || "uz-Latn";
}

export function setupLanguages(): void {
  initI18n(i18n, initReactI18next);
  // The document's language follows, so the browser reads and hyphenates the page in it.
  i18n.on("languageChanged", (language) => {
    if (typeof document !== "undefined") document.documentElement.lang = language;
  });
}
