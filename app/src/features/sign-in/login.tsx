import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { LanguageSwitch } from "./language-switch";
import { SignInForm } from "./sign-in-form";
import { SignInSidePanel } from "./sign-in-side-panel";
import { ThemeToggle } from "../shell/theme-toggle";
import { BUILD_SETTINGS } from "../../lib/build-settings";

/** The sign-in page (outside the shell): language and theme, the sign-in card, help below it. */
export function LoginPage() {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-full bg-background">
      <SignInSidePanel />
      <div className="flex flex-1 flex-col bg-muted/40">
        <div className="flex items-center justify-end gap-2 p-4">
          <LanguageSwitch />
          <ThemeToggle />
        </div>
        <main className="flex flex-1 flex-col items-center justify-center gap-6 px-4 pb-10">
          <Card className="w-full max-w-sm p-8" data-testid="login-page">
            <div className="mb-6 flex items-center gap-2 text-lg font-semibold lg:hidden">
              <img src="/logo.svg" alt="" className="h-8 w-8" />
              {t("app.name", "Tulpor")}
            </div>
            <h1 className="text-2xl font-semibold">{t("auth.signInTitle", "Kirish")}</h1>
            <p className="mb-6 mt-1 text-sm text-muted-foreground">{t("auth.signInSubtitle", "Klinikangizga kiring")}</p>
            <SignInForm />
          </Card>
          <div className="flex flex-col items-center gap-1 text-xs text-muted-foreground">
            <p>TLS 1.3 · RLS · SHA-256 audit chain</p>
            <p>
              {t("auth.help", "Yordam:")}{" "}
              <a href={`mailto:${BUILD_SETTINGS.supportEmail}`} className="hover:underline">
                {BUILD_SETTINGS.supportEmail}
              </a>
            </p>
          </div>
        </main>
      </div>
    </div>
  );
}
