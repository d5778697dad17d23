import { cn } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";

/** The sign-in page's languages, each named in itself. */
const CHOICES = [
  { code: "uz-Latn", label: "O‘zbekcha" },
  { code: "uz-Cyrl", label: "Ўзбекча" },
  { code: "ru", label: "Русский" },
  { code: "en", label: "English" },
] as const;

/** Changes the language of the running page only; the next start is again Uzbek (Latin). */
export function LanguageSwitch() {
  const { i18n } = useTranslation();
  return (
    <div role="group" aria-label="Til" className="flex rounded-md border border-border bg-card p-0.5 text-xs">
      {CHOICES.map((choice) => {
        const current = i18n.language === choice.code;
        return (
          <button
            key={choice.code}
            type="button"
            aria-pressed={current}
            onClick={() => void i18n.changeLanguage(choice.code)}
            className={cn("rounded px-2 py-1", current ? "bg-primary text-primary-foreground" : "text-muted-foreground hover:bg-muted")}
          >
            {choice.label}
          </button>
        );
      })}
    </div>
  );
}
