import { initI18n } from "@tulpor/i18n";
import i18next from "i18next";
import { initReactI18next } from "react-i18next";

/** The interface's translation instance; start-up registers the languages on it. */
export const i18n = i18next.createInstance();

export function setupLanguages(): void {
  initI18n(i18n, initReactI18next);
}
