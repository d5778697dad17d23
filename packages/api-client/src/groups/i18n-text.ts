/** A multilingual text: one entry per locale ("uz-Latn", "ru", "en", …), any of them may be missing. */
export type I18nText = Partial<Record<string, string>>;
